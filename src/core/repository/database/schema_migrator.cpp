#include "core/repository/database/schema_migrator.h"

#include <string>

#include "base/errors/errors.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/database/savepoint.h"

int readSchemaVersion(SqliteConnection& connection) {
    auto statement = connection.prepare("PRAGMA user_version;");
    return statement.step() ? static_cast<int>(statement.readInt(0)) : 0;
}

SchemaMigrator::SchemaMigrator(SqliteConnection& connection, std::function<void()> seed)
    : m_connection(connection), m_seed(std::move(seed)) {}

void SchemaMigrator::migrate() {
    const int version = readSchemaVersion(m_connection);
    if (version >= DatabaseSchema::version) {
        return;
    }
    Savepoint transaction(m_connection);
    if (version == 0) {
        create();
        m_seed();
    } else {
        upgrade(version);
    }
    m_connection.execute("PRAGMA user_version = " + std::to_string(DatabaseSchema::version) + ";");
    transaction.release();
}

void SchemaMigrator::create() {
    for (const auto* table : DatabaseSchema::allTables()) {
        createTable(*table);
    }
    createIndexes();
}

void SchemaMigrator::createIndexes() {
    for (const auto& index : DatabaseSchema::allIndexes()) {
        m_connection.execute(index.createStatement());
    }
}

void SchemaMigrator::upgrade(int from) {
    using namespace DatabaseSchema;
    if (from < 2) {
        for (const auto* table : allTables()) {
            dropTable(*table);
        }
        create();
        return;
    }
    if (from < 3) {
        addColumn(vpnStatuses(), "your_speed");
    }
    if (from < 5) {
        addColumn(vpns(), "protocol");
        addColumn(vpns(), "remark");
    }
    if (from < 6) {
        addColumn(vpns(), "url");
    }
    if (from < 7) {
        createTable(domains());
        m_seed();
    }
    if (from < 8) {
        m_seed();
    }
    if (from < 9) {
        addColumn(vpns(), "subscription");
        createTable(subscriptions());
    }
    if (from < 10) {
        createTable(vpnTestSpeeds());
    }
    if (from < 11) {
        createTable(routingRules());
    }
    if (from < 12) {
        addColumn(vpns(), "details");
    }
    if (from < 13) {
        dropTable(domains());
        createTable(domains());
        m_seed();
    }
    if (from < 14) {
        createTable(geoDats());
        m_connection.execute("DELETE FROM \"routing_rules\" WHERE \"type\" = 'countryBypass';");
    }
    if (from < 16) {
        createIndexes();
    }
    if (from < 17) {
        // The owner's index of version 16 lacked the id.
        m_connection.execute("DROP INDEX IF EXISTS \"vpns_by_owner\";");
        createIndexes();
    }
    if (from < 18) {
        // A server's own test stored its delay as the speed figure, which the lists then showed as
        // a speed. A private server has no figure of the free list, and one just tested from its
        // row holds its delay in both places; the next sync gives a listed server its figure back.
        m_connection.execute(
            "UPDATE \"vpn_statuses\" SET \"speed\" = 0 WHERE \"speed\" <> 0 AND (\"speed\" = "
            "\"your_speed\" OR \"id\" IN (SELECT \"id\" FROM \"vpns\" WHERE \"public\" = 0));");
    }
    if (from < 19) {
        // The index of the servers not yet synchronised.
        createIndexes();
    }
    if (from < 20) {
        // The own list reads a page in index order: an index of the owner alone keeps the order
        // the servers were added in (the ids of version 17 hid it), and the delays get their own.
        m_connection.execute("DROP INDEX IF EXISTS \"vpns_by_owner_and_id\";");
        createIndexes();
    }
}

void SchemaMigrator::addColumn(const TableDefinition& table, std::string_view column) {
    const ColumnDefinition* definition = table.column(column);
    if (!definition) {
        throw StateError("no column " + std::string(column) + " in table " + table.name);
    }
    // An earlier upgrade that stopped half-way may have added it already.
    auto info = m_connection.prepare("PRAGMA table_info(" + quoteIdentifier(table.name) + ");");
    while (info.step()) {
        if (info.textView(1) == column) {
            return;
        }
    }
    m_connection.execute(table.addColumnStatement(*definition));
}

void SchemaMigrator::createTable(const TableDefinition& table) {
    m_connection.execute(table.createStatement());
}

void SchemaMigrator::dropTable(const TableDefinition& table) {
    m_connection.execute("DROP TABLE IF EXISTS " + quoteIdentifier(table.name) + ";");
}
