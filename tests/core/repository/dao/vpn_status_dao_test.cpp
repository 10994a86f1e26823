/*
 * Tests the clean-up calls of the status and speed-test DAOs: dropping statuses older than a day,
 * clearing measured delays and emptying the test table. Each test checks both the row count a call
 * returns and what the table then holds, read with plain SQL.
 */
#include <gtest/gtest.h>

#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"
#include "core/repository/test_database.h"

namespace {

// The table name is joined into the text because SQL cannot bind an identifier, so pass only fixed
// names; the sorting makes the result independent of insertion order.
std::vector<std::vector<std::string>> ids(Database& db, const std::string& table) {
    return selectAll(db, "SELECT id FROM " + table + " ORDER BY id");
}

}  // namespace

TEST(VpnStatusDao, DeleteLastDayStatusKeepsADayOfStatuses) {
    TestDatabase t;
    auto& dao = t->vpnStatusDao();
    const auto now = DateTime::fromClock(t.clock.now());
    // Works in microseconds to keep the clock's fraction of a second, which puts "edge" exactly
    // one day back.
    const auto ago = [&](std::int64_t seconds) {
        return DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() -
                                                    seconds * 1'000'000);
    };
    // The age is taken from the update date, and only more than 86'400 seconds is too old, so one
    // row goes.
    dao.upsertAll({VpnStatus{.id = "kept", .updateDate = ago(86'399)},
                   VpnStatus{.id = "edge", .updateDate = ago(86'400)},
                   VpnStatus{.id = "gone", .updateDate = ago(86'401)}});
    EXPECT_EQ(dao.deleteLastDayStatus(), 1);
    EXPECT_EQ(ids(t.db(), "vpn_statuses"),
              (std::vector<std::vector<std::string>>{{"edge"}, {"kept"}}));
}

TEST(VpnStatusDao, SetNullYourSpeedClearsOnlyMeasuredDelays) {
    TestDatabase t;
    auto& dao = t->vpnStatusDao();
    // A delay of 0.0 counts as measured and is cleared like 120.0; the negative one stays, and
    // "none" is NULL already and is not counted, which makes 2.
    dao.upsertAll({VpnStatus{.speed = 4, .yourSpeed = 0.0, .id = "zero"},
                   VpnStatus{.speed = 4, .yourSpeed = 120.0, .id = "measured"},
                   VpnStatus{.speed = 4, .yourSpeed = -1.0, .id = "failed"},
                   VpnStatus{.speed = 4, .id = "none"}});
    // Taken before the call to show that clearing a delay leaves the speed and even the update
    // date alone.
    const auto before =
        selectAll(t.db(), "SELECT id, speed, update_date FROM vpn_statuses ORDER BY id");
    EXPECT_EQ(dao.setNullYourSpeed(), 2);
    EXPECT_EQ(
        selectAll(t.db(), "SELECT id, your_speed FROM vpn_statuses ORDER BY id"),
        (std::vector<std::vector<std::string>>{
            {"failed", "-1.000000"}, {"measured", "NULL"}, {"none", "NULL"}, {"zero", "NULL"}}));
    EXPECT_EQ(selectAll(t.db(), "SELECT id, speed, update_date FROM vpn_statuses ORDER BY id"),
              before);
}

TEST(VpnTestSpeedDao, DeleteAllEntriesEmptiesTheTable) {
    TestDatabase t;
    auto& dao = t->vpnTestSpeedDao();
    dao.insertAll({VpnTestSpeed{.ip = "a", .port = 1, .id = "a"},
                   VpnTestSpeed{.ip = "b", .port = 2, .id = "b"}});
    EXPECT_EQ(dao.deleteAllEntries(), 2);
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_test_speeds"), 0);
}
