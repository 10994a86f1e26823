#include "core/repository/dao/vpn_dao.h"

#include "core/repository/database/like_term.h"

namespace {

constexpr std::int64_t daySeconds = 86'400;

// SQLite 3.15 has no NULLS LAST: a row without a delay sorts after those with one.
const std::vector<std::pair<std::string, bool>> byDelayNullsLast = {
    {"(\"vpn_statuses\".\"your_speed\" IS NULL)", false},
    {"\"vpn_statuses\".\"your_speed\"", false}};
const std::pair<std::string, bool> bySpeedDescending = {"\"vpn_statuses\".\"speed\"", true};

// The row of a left join is missing when its id is NULL.
template <class Record>
std::optional<Record> joined(const std::optional<RowReader>& reader) {
    if (!reader || reader->isNull("id")) {
        return std::nullopt;
    }
    return StoredRecord<Record>::read(*reader);
}

}  // namespace

struct VpnDao::JoinedQuery {
    std::string_view statusJoin;  // "LEFT OUTER JOIN" or "INNER JOIN"
    // The statuses are read first (an inner join only), so that their index gives the order.
    bool statusesLead = false;
    bool subscription = false;
    bool testSpeed = false;
    std::string where;  // over vpns and vpn_statuses
    // Expressions over vpns and vpn_statuses, each with whether it sorts descending.
    std::vector<std::pair<std::string, bool>> order;
    bool limited = false;        // the last parameter is the limit
    bool specifications = true;  // false: each server's config is left empty
    // An index gives the order: rows are read in it and the limit stops the reading, without a
    // sort.
    bool indexedOrder = false;
};

struct VpnDao::Selection {
    std::string sql;
    std::vector<std::string> tables;
    bool subscription = false;
    bool testSpeed = false;
};

// The query runs in two steps in one statement: the inner select filters, sorts and limits on
// the row numbers and the sort keys alone, and only the rows it keeps are read whole. Sorting
// thousands of whole server rows (their specifications are long) costs several times more. Where
// an index gives the order there is nothing to sort, and one step reads each row once.
VpnDao::Selection VpnDao::selection(const JoinedQuery& query) {
    using namespace DatabaseSchema;
    std::string keys;
    std::string innerOrder;
    std::string outerOrder;
    for (std::size_t i = 0; i < query.order.size(); ++i) {
        const auto& [expression, descending] = query.order[i];
        const std::string key = "\"key" + std::to_string(i) + "\"";
        const std::string direction = descending ? " DESC" : " ASC";
        keys += ", " + expression + " AS " + key;
        innerOrder += (i ? ", " : "") + expression + direction;
        outerOrder += (i ? ", " : "") + std::string("\"page\".") + key + direction;
    }
    // CROSS JOIN keeps its left table the outer loop.
    const std::string joined =
        (query.statusesLead
             ? std::string(" FROM \"vpn_statuses\" CROSS JOIN \"vpns\"")
             : " FROM \"vpns\" " + std::string(query.statusJoin) + " \"vpn_statuses\"") +
        " ON \"vpn_statuses\".\"id\" = \"vpns\".\"id\"";
    Selection selected{.sql = "SELECT " +
                              vpns().labelledColumns(query.specifications ? "" : "config") + ", " +
                              vpnStatuses().labelledColumns(),
                       .tables = {vpns().name, vpnStatuses().name},
                       .subscription = query.subscription,
                       .testSpeed = query.testSpeed};
    std::string from;
    std::string rest;
    if (query.indexedOrder) {
        from = joined;
        rest = (query.where.empty() ? "" : " WHERE " + query.where) + " ORDER BY " + innerOrder +
               (query.limited ? " LIMIT ?" : "");
    } else {
        const std::string inner =
            "SELECT \"vpns\".rowid AS \"vpn_row\", \"vpn_statuses\".rowid AS \"status_row\"" +
            keys + joined + (query.where.empty() ? "" : " WHERE " + query.where) + " ORDER BY " +
            innerOrder + (query.limited ? " LIMIT ?" : "");
        from = " FROM (" + inner +
               ") AS \"page\" CROSS JOIN \"vpns\" ON \"vpns\".rowid = \"page\".\"vpn_row\" "
               "LEFT OUTER JOIN \"vpn_statuses\" ON \"vpn_statuses\".rowid = "
               "\"page\".\"status_row\"";
        rest = " ORDER BY " + outerOrder;
    }
    const auto leftJoin = [&](const TableDefinition& table, std::string_view onVpnColumn) {
        selected.sql += ", " + table.labelledColumns();
        from += " LEFT OUTER JOIN " + quoteIdentifier(table.name) + " ON " +
                quoteIdentifier(table.name) + ".\"id\" = \"vpns\"." + std::string(onVpnColumn);
        selected.tables.push_back(table.name);
    };
    if (query.subscription) {
        leftJoin(subscriptions(), "\"subscription\"");
    }
    if (query.testSpeed) {
        leftJoin(vpnTestSpeeds(), "\"id\"");
    }
    selected.sql += from + rest;
    return selected;
}

void VpnDao::readJoined(const Selection& selected, const std::vector<SqlValue>& parameters,
                        std::vector<VpnWithStatus>& rows) {
    std::optional<RowReader> vpn, status, subscription, testSpeed;
    database().select(selected.sql, parameters, [&](const SqliteStatement& statement) {
        if (!vpn) {
            vpn.emplace(statement, "vpns", "vpns");
            status.emplace(statement, "vpn_statuses", "vpn_statuses");
            if (selected.subscription) {
                subscription.emplace(statement, "subscriptions", "subscriptions");
            }
            if (selected.testSpeed) {
                testSpeed.emplace(statement, "vpn_test_speeds", "vpn_test_speeds");
            }
        }
        rows.push_back({.vpn = readVpn(*vpn),
                        .status = joined<VpnStatus>(status),
                        .subscription = joined<Model::Subscription>(subscription),
                        .testSpeed = joined<VpnTestSpeed>(testSpeed)});
    });
}

LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchJoined(const JoinedQuery& query,
                                                          std::vector<SqlValue> parameters) {
    Selection selected = selection(query);
    auto tables = selected.tables;
    return database().liveQuery<std::vector<VpnWithStatus>>(
        std::move(tables),
        [this, selected = std::move(selected), parameters = std::move(parameters)] {
            std::vector<VpnWithStatus> rows;
            readJoined(selected, parameters, rows);
            return rows;
        });
}

// The servers with a delay come first, then the others in the order they were added. Each part is
// read in its index's order (the delays', the owner's) and stops at the limit, so a page of a
// hundred thousand own servers reads a page of rows, not all of them, and sorts none. The second
// part is read only when the first leaves room, which bounds what it passes over: the servers
// with a delay among those it reads are fewer than the limit.
LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchYourVpnsWithStatus(const std::string& clientId,
                                                                      YourVpnsFilter filter) {
    std::string where = "\"vpns\".\"owner\" = ?";
    std::vector<SqlValue> parameters = {clientId};
    if (!filter.term.empty()) {
        where += " AND (" + LikeTerm::contains("\"vpns\".\"ip\"") + " OR " +
                 LikeTerm::contains("\"vpns\".\"country\"") + " OR " +
                 LikeTerm::contains("\"vpns\".\"protocol\"") + " OR " +
                 LikeTerm::contains("\"vpns\".\"remark\"") + ")";
        const std::string term = LikeTerm::escaped(filter.term);
        parameters.insert(parameters.end(), {term, term, term, term});
    }
    if (filter.subscription) {
        where += " AND \"vpns\".\"subscription\" = ?";
        parameters.emplace_back(*filter.subscription);
    }
    if (filter.id) {
        where += " AND \"vpns\".\"id\" = ?";
        parameters.emplace_back(*filter.id);
    }
    // SQLite reads a negative limit as none.
    const std::optional<std::int64_t> limit =
        filter.limit && *filter.limit >= 0 ? filter.limit : std::nullopt;
    const std::pair<std::string, bool> byRow = {"\"vpns\".rowid", false};
    Selection measured =
        selection({.statusJoin = "INNER JOIN",
                   .statusesLead = true,
                   .subscription = true,
                   .where = where + " AND \"vpn_statuses\".\"your_speed\" IS NOT NULL",
                   .order = {{"\"vpn_statuses\".\"your_speed\"", false}, byRow},
                   .limited = limit.has_value(),
                   .indexedOrder = true});
    Selection unmeasured =
        selection({.statusJoin = "LEFT OUTER JOIN",
                   .subscription = true,
                   .where = where + " AND \"vpn_statuses\".\"your_speed\" IS NULL",
                   .order = {byRow},
                   .limited = limit.has_value(),
                   .indexedOrder = true});
    auto tables = measured.tables;
    return database().liveQuery<std::vector<VpnWithStatus>>(
        std::move(tables),
        [this, measured = std::move(measured), unmeasured = std::move(unmeasured),
         parameters = std::move(parameters), limit] {
            const auto withLimit = [&](std::int64_t count) {
                auto all = parameters;
                all.emplace_back(count);
                return all;
            };
            // One snapshot for both parts, so that no server shows twice or goes missing when
            // its delay changes between them.
            return database().transaction([&] {
                std::vector<VpnWithStatus> rows;
                readJoined(measured, limit ? withLimit(*limit) : parameters, rows);
                const auto room = limit ? *limit - static_cast<std::int64_t>(rows.size()) : 0;
                if (!limit || room > 0) {
                    readJoined(unmeasured, limit ? withLimit(room) : parameters, rows);
                }
                return rows;
            });
        });
}

LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchActiveVpnsWithYourStatus() {
    return watchJoined(
        {.statusJoin = "LEFT OUTER JOIN", .testSpeed = true, .order = {bySpeedDescending}}, {});
}

LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchActiveVpnsWithYourDownloadSpeed(
    std::int64_t limit) {
    auto order = byDelayNullsLast;
    order.push_back(bySpeedDescending);
    return watchJoined({.statusJoin = "INNER JOIN",
                        .where = "\"vpn_statuses\".\"status\" = 1 AND "
                                 "\"vpn_statuses\".\"your_speed\" IS NOT NULL",
                        .order = std::move(order),
                        .limited = true,
                        .indexedOrder = true},
                       {limit});
}

LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchActiveVpnsWithStatus(const std::string& clientId,
                                                                        std::int64_t limit,
                                                                        bool specifications) {
    auto order = byDelayNullsLast;
    order.push_back(bySpeedDescending);
    return watchJoined({.statusJoin = "INNER JOIN",
                        .where = "NOT (\"vpns\".\"owner\" = ?) AND \"vpn_statuses\".\"status\" = 1",
                        .order = std::move(order),
                        .limited = true,
                        .specifications = specifications,
                        .indexedOrder = true},
                       {clientId, limit});
}

LiveQuery<std::vector<Vpn>> VpnDao::watchUnSyncVPNs(const std::string& clientId) {
    return watchList(
        "SELECT * FROM \"vpns\" WHERE \"last_sync_date\" IS NULL AND \"owner\" = ? AND "
        "\"public\" = 1",
        {clientId});
}

LiveQuery<std::optional<Vpn>> VpnDao::watchVpn(const std::string& id) {
    return watchOne("SELECT * FROM \"vpns\" WHERE \"id\" = ?", {id});
}

LiveQuery<std::optional<Vpn>> VpnDao::watchVpnByProtocol() {
    return watchOne(
        "SELECT * FROM \"vpns\" WHERE \"protocol\" = ? ORDER BY \"create_date\" DESC, rowid DESC "
        "LIMIT 1",
        {std::string(enumName(VPNProtocol::warp))});
}

VpnDao::ServerKey VpnDao::keyOf(const Vpn& server) {
    return {server.ip, server.port, std::string(enumName(server.protocol))};
}

std::set<VpnDao::ServerKey> VpnDao::serverKeysOfSubscription(const std::string& subscriptionId) {
    std::set<ServerKey> keys;
    database().select(
        "SELECT \"ip\", \"port\", \"protocol\" FROM \"vpns\" WHERE \"subscription\" = ?",
        {subscriptionId}, [&](const SqliteStatement& statement) {
            keys.emplace(statement.readText(0), statement.readInt(1), statement.readText(2));
        });
    return keys;
}

std::int64_t VpnDao::deleteVPNsBySubscription(const std::string& subscriptionId) {
    return database().execute("DELETE FROM \"vpns\" WHERE \"subscription\" = ?", {subscriptionId},
                              {table().name});
}

std::int64_t VpnDao::deleteNonOwnerVPNs(const std::string& clientId) {
    const std::int64_t now = DateTime::fromClock(database().clock().now()).secondsSinceEpoch();
    return database().execute(
        "DELETE FROM \"vpns\" WHERE NOT (\"owner\" = ?) AND \"create_date\" < ?",
        {clientId, now - daySeconds}, {table().name});
}

std::int64_t VpnDao::deletePublicVPNsOfOthers(const std::string& clientId) {
    return database().execute("DELETE FROM \"vpns\" WHERE \"public\" = 1 AND \"owner\" IS NOT ?",
                              {clientId}, {table().name});
}
