/*
 * Builds the tables and indexes that a given schema version had, mostly by taking the current
 * table definitions and removing what came later. Versions below 2 get two small tables written
 * out by hand instead. Tables come before the indexes on them, and the version number is stored
 * last.
 */
#include "core/repository/schema_fixtures.h"

#include <algorithm>
#include <string>

#include "core/repository/database/database_schema.h"

namespace {

// The table as an older version declared it: without the columns added later, with other keys.
TableDefinition olderForm(const TableDefinition& current, std::vector<std::string> missingColumns,
                          std::vector<std::vector<std::string>> uniqueKeys) {
    // Works on a copy, so the current definition stays whole for the next caller.
    TableDefinition table = current;
    std::erase_if(table.columns, [&](const ColumnDefinition& c) {
        return std::find(missingColumns.begin(), missingColumns.end(), c.name) !=
               missingColumns.end();
    });
    // The keys are replaced as a whole: one kept from the current form could name a column just
    // removed, and SQLite refuses such a table.
    table.uniqueKeys = std::move(uniqueKeys);
    return table;
}

}  // namespace

void createSchemaOfVersion(SqliteConnection& connection, int version) {
    using namespace DatabaseSchema;
    if (version < 2) {
        connection.execute(
            "CREATE TABLE \"vpns\" (\"id\" TEXT NOT NULL, \"ip\" TEXT NOT NULL, \"port\" INTEGER "
            "NOT NULL, PRIMARY KEY (\"id\"));"
            "CREATE TABLE \"vpn_statuses\" (\"id\" TEXT NOT NULL, \"speed\" REAL NOT NULL, "
            "PRIMARY KEY (\"id\"));");
    } else {
        std::vector<std::string> missing;
        // Collects the columns that came after the wanted version: version 8 lacks subscription
        // and details, version 4 all five listed below.
        const auto missingBefore = [&](int added, std::vector<std::string> columns) {
            if (version < added) {
                missing.insert(missing.end(), columns.begin(), columns.end());
            }
        };
        missingBefore(5, {"protocol", "remark"});
        missingBefore(6, {"url"});
        missingBefore(9, {"subscription"});
        missingBefore(12, {"details"});
        // protocol joins the key in version 5, the same version that adds the column, so the key
        // never names a missing one.
        const std::vector<std::string> serverKey =
            version < 5 ? std::vector<std::string>{"ip", "port"}
                        : std::vector<std::string>{"ip", "port", "protocol"};
        connection.execute(olderForm(vpns(), missing, {serverKey}).createStatement());
        connection.execute(olderForm(vpnStatuses(),
                                     version < 3 ? std::vector<std::string>{"your_speed"}
                                                 : std::vector<std::string>{},
                                     {})
                               .createStatement());
        if (version >= 7) {
            // Before version 13 the check sites had no preliminary flag.
            connection.execute((version < 13
                                    ? olderForm(domains(), {"preliminary"}, {{"domain_name"}})
                                    : domains())
                                   .createStatement());
        }
        const std::pair<int, const TableDefinition*> laterTables[] = {
            {9, &subscriptions()}, {10, &vpnTestSpeeds()}, {11, &routingRules()}, {14, &geoDats()}};
        // Version 10, for example, gets subscriptions and vpnTestSpeeds but neither routingRules
        // nor geoDats.
        for (const auto& [added, table] : laterTables) {
            if (version >= added) {
                connection.execute(table->createStatement());
            }
        }
    }
    // Only version 16 has the index on owner alone. The next block creates vpn_statuses_by_delay
    // as well, so running both would fail on the duplicate name.
    if (version == 16) {
        connection.execute(
            "CREATE INDEX \"vpn_statuses_by_delay\" ON \"vpn_statuses\" (\"status\", "
            "(\"your_speed\" IS NULL), \"your_speed\", \"speed\" DESC);"
            "CREATE INDEX \"vpns_by_owner\" ON \"vpns\" (\"owner\");");
    }
    if (version >= 17) {
        connection.execute(
            "CREATE INDEX \"vpn_statuses_by_delay\" ON \"vpn_statuses\" (\"status\", "
            "(\"your_speed\" IS NULL), \"your_speed\", \"speed\" DESC);"
            "CREATE INDEX \"vpns_by_owner_and_id\" ON \"vpns\" (\"owner\", \"id\");");
    }
    // Comes on top of the two indexes above: version 18 has two, version 19 three.
    if (version >= 19) {
        connection.execute(
            "CREATE INDEX \"vpns_not_synchronised\" ON \"vpns\" (\"owner\") WHERE "
            "\"last_sync_date\" IS NULL AND \"public\" = 1;");
    }
    connection.execute("PRAGMA user_version = " + std::to_string(version) + ";");
}
