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
    bool subscription = false;
    bool testSpeed = false;
    std::string where;  // over vpns and vpn_statuses
    // Expressions over vpns and vpn_statuses, each with whether it sorts descending.
    std::vector<std::pair<std::string, bool>> order;
    bool limited = false;        // the last parameter is the limit
    bool specifications = true;  // false: each server's config is left empty
    // The statuses' index (vpn_statuses_by_delay) gives the order: rows are read in it and the
    // limit stops the reading, without a sort.
    bool indexedOrder = false;
};

// The query runs in two steps in one statement: the inner select filters, sorts and limits on
// the row numbers and the sort keys alone, and only the rows it keeps are read whole. Sorting
// thousands of whole server rows (their specifications are long) costs several times more. Where
// an index gives the order there is nothing to sort, and one step reads each row once.
LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchJoined(JoinedQuery query,
                                                          std::vector<SqlValue> parameters) {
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
    std::string sql = "SELECT " + vpns().labelledColumns(query.specifications ? "" : "config") +
                      ", " + vpnStatuses().labelledColumns();
    std::string from;
    std::string rest;
    if (query.indexedOrder) {
        from = " FROM \"vpns\" " + std::string(query.statusJoin) +
               " \"vpn_statuses\" ON \"vpn_statuses\".\"id\" = \"vpns\".\"id\"";
        rest = (query.where.empty() ? "" : " WHERE " + query.where) + " ORDER BY " + innerOrder +
               (query.limited ? " LIMIT ?" : "");
    } else {
        const std::string inner =
            "SELECT \"vpns\".rowid AS \"vpn_row\", \"vpn_statuses\".rowid AS \"status_row\"" +
            keys + " FROM \"vpns\" " + std::string(query.statusJoin) +
            " \"vpn_statuses\" ON \"vpn_statuses\".\"id\" = \"vpns\".\"id\"" +
            (query.where.empty() ? "" : " WHERE " + query.where) + " ORDER BY " + innerOrder +
            (query.limited ? " LIMIT ?" : "");
        // CROSS JOIN keeps the page the outer loop.
        from = " FROM (" + inner +
               ") AS \"page\" CROSS JOIN \"vpns\" ON \"vpns\".rowid = \"page\".\"vpn_row\" "
               "LEFT OUTER JOIN \"vpn_statuses\" ON \"vpn_statuses\".rowid = "
               "\"page\".\"status_row\"";
        rest = " ORDER BY " + outerOrder;
    }
    std::vector<std::string> tables = {vpns().name, vpnStatuses().name};
    const auto leftJoin = [&](const TableDefinition& table, std::string_view onVpnColumn) {
        sql += ", " + table.labelledColumns();
        from += " LEFT OUTER JOIN " + quoteIdentifier(table.name) + " ON " +
                quoteIdentifier(table.name) + ".\"id\" = \"vpns\"." + std::string(onVpnColumn);
        tables.push_back(table.name);
    };
    if (query.subscription) {
        leftJoin(subscriptions(), "\"subscription\"");
    }
    if (query.testSpeed) {
        leftJoin(vpnTestSpeeds(), "\"id\"");
    }
    sql += from + rest;
    return database().liveQuery<std::vector<VpnWithStatus>>(
        std::move(tables), [this, sql = std::move(sql), parameters = std::move(parameters),
                            subscriptionJoined = query.subscription, testJoined = query.testSpeed] {
            std::vector<VpnWithStatus> rows;
            std::optional<RowReader> vpn, status, subscription, testSpeed;
            database().select(sql, parameters, [&](const SqliteStatement& statement) {
                if (!vpn) {
                    vpn.emplace(statement, "vpns", "vpns");
                    status.emplace(statement, "vpn_statuses", "vpn_statuses");
                    if (subscriptionJoined) {
                        subscription.emplace(statement, "subscriptions", "subscriptions");
                    }
                    if (testJoined) {
                        testSpeed.emplace(statement, "vpn_test_speeds", "vpn_test_speeds");
                    }
                }
                rows.push_back({.vpn = readVpn(*vpn),
                                .status = joined<VpnStatus>(status),
                                .subscription = joined<Model::Subscription>(subscription),
                                .testSpeed = joined<VpnTestSpeed>(testSpeed)});
            });
            return rows;
        });
}

LiveQuery<std::vector<VpnWithStatus>> VpnDao::watchYourVpnsWithStatus(const std::string& clientId,
                                                                      YourVpnsFilter filter) {
    // Servers of the same delay keep the order they were added in.
    auto order = byDelayNullsLast;
    order.emplace_back("\"vpns\".rowid", false);
    JoinedQuery query{.statusJoin = "LEFT OUTER JOIN",
                      .subscription = true,
                      .where = "\"vpns\".\"owner\" = ?",
                      .order = std::move(order)};
    std::vector<SqlValue> parameters = {clientId};
    if (!filter.term.empty()) {
        query.where += " AND (" + LikeTerm::contains("\"vpns\".\"ip\"") + " OR " +
                       LikeTerm::contains("\"vpns\".\"country\"") + " OR " +
                       LikeTerm::contains("\"vpns\".\"protocol\"") + " OR " +
                       LikeTerm::contains("\"vpns\".\"remark\"") + ")";
        const std::string term = LikeTerm::escaped(filter.term);
        parameters.insert(parameters.end(), {term, term, term, term});
    }
    if (filter.subscription) {
        query.where += " AND \"vpns\".\"subscription\" = ?";
        parameters.emplace_back(*filter.subscription);
    }
    if (filter.id) {
        query.where += " AND \"vpns\".\"id\" = ?";
        parameters.emplace_back(*filter.id);
    }
    if (filter.limit) {
        query.limited = true;
        parameters.emplace_back(*filter.limit);
    }
    return watchJoined(std::move(query), std::move(parameters));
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
