/*
 * Writes records through the DAOs, or rows through plain SQL, and reads them back to pin down what
 * survives: dates lose precision by column, an unset delay leaves the stored one alone, and a
 * value that does not fit the record makes the read throw. Where an update date was filled in by
 * the write, the check compares it with nowMillis(), which must give the same value at both
 * moments.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"
#include "core/repository/database/row_reader.h"
#include "core/repository/test_database.h"

namespace {

DateTime at(std::int64_t microseconds) {
    return DateTime::fromMicrosecondsSinceEpoch(microseconds);
}

// A city at its limit of 60 UTF-16 units, in 120 bytes.
std::string sixtyUmlauts() {
    std::string city;
    for (int i = 0; i < 60; ++i) {
        // One ü is one UTF-16 unit but two bytes in UTF-8, so a limit of 60 counted in bytes would
        // already refuse 31 of them.
        city += "ü";
    }
    return city;
}

// 2023-11-14 22:13:20 and 750,123 µs.
constexpr std::int64_t momentMicros = 1'700'000'000'750'123;

}  // namespace

// create_date keeps whole seconds, the other dates milliseconds; everything else comes back as
// it was written.
TEST(RecordRows, RecordsComeBackWithTheirDatesCut) {
    TestDatabase t;
    const Vpn vpn{.ip = "2001:db8::1",
                  .port = 8443,
                  .country = "ir",
                  .config = R"({"protocol":"vless"})",
                  .createDate = at(momentMicros),
                  .url = "vless://x",
                  .city = sixtyUmlauts(),
                  .id = "v1",
                  .owner = "client",
                  .remark = "Remark",
                  .subscription = "s1",
                  .details = "{}",
                  .protocol = VPNProtocol::vless,
                  .updateDate = at(momentMicros + 1),
                  .deletionDate = at(momentMicros + 2),
                  .isPublic = false,
                  .lastSyncDate = at(momentMicros + 3)};
    t->vpnDao().upsert(vpn);
    Vpn expected = vpn;
    // The fraction of 750,123 µs would round up to the next second; the date is cut instead and
    // stays at 1,700,000,000 s.
    expected.createDate = at(1'700'000'000'000'000);
    // momentMicros + 1 ends in 750,124 µs and is cut to 750,000. The three dates were written 1 µs
    // apart, so they come back equal.
    expected.updateDate = at(1'700'000'000'750'000);
    expected.deletionDate = at(1'700'000'000'750'000);
    expected.lastSyncDate = at(1'700'000'000'750'000);
    EXPECT_EQ(t->vpnDao().watchVpn("v1").fetch(), expected);

    const VpnStatus status{.speed = 12.5,
                           .status = true,
                           .createDate = at(momentMicros),
                           .yourSpeed = 80.0,
                           .id = "v1"};
    t->vpnStatusDao().upsert(status);
    const VpnStatus stored = t->vpnStatusDao().watch("v1").fetch();
    EXPECT_EQ(stored.speed, 12.5);
    EXPECT_EQ(stored.yourSpeed, 80.0);
    EXPECT_EQ(stored.createDate, at(1'700'000'000'000'000));
    // The status was written without an update date, so the write filled in the database's current
    // time, while the vpn above kept the date it was given.
    EXPECT_EQ(stored.updateDate, DateTime::fromMillisecondsSinceEpoch(t->nowMillis()));
    EXPECT_EQ(stored.deletionDate, std::nullopt);

    const VpnTestSpeed test{.ip = "2001:db8::1",
                            .port = 8443,
                            .createDate = at(momentMicros),
                            .id = "v1",
                            .telnet = true,
                            .siteChecker = true,
                            .error = "timeout"};
    t->vpnTestSpeedDao().upsert(test);
    // The expectation starts as a copy, and only the two dates that the round trip changes are
    // replaced; the comparison then covers the other fields too.
    VpnTestSpeed expectedTest = test;
    expectedTest.createDate = at(1'700'000'000'000'000);
    expectedTest.updateDate = DateTime::fromMillisecondsSinceEpoch(t->nowMillis());
    EXPECT_EQ(t->vpnTestSpeedDao().watch("v1").fetch(), expectedTest);
}

TEST(RecordRows, StatusWithoutDelayKeepsTheStoredOne) {
    TestDatabase t;
    auto& dao = t->vpnStatusDao();
    dao.upsert(VpnStatus{.speed = 1, .status = true, .yourSpeed = 95.0, .id = "v1"});
    // yourSpeed is unset here, and the upsert keeps 95.0 instead of storing NULL. speed and status
    // do have values, so they replace 1 and true.
    dao.upsert(VpnStatus{.speed = 2, .status = false, .id = "v1"});
    const VpnStatus stored = dao.watch("v1").fetch();
    EXPECT_EQ(stored.yourSpeed, 95.0);
    EXPECT_EQ(stored.speed, 2);
    EXPECT_FALSE(stored.status);

    // Without an id the table makes one.
    dao.upsert(VpnStatus{.speed = 3, .status = true});
    // The new row is looked up by its speed because its id is not known beforehand.
    EXPECT_EQ(selectAll(t.db(), "SELECT length(id) FROM vpn_statuses WHERE speed = 3"),
              (std::vector<std::vector<std::string>>{{"36"}}));
}

TEST(RecordRows, RowThatBreaksTheRecordFailsItsRead) {
    struct Case {
        std::string update;
        std::string error;
    };
    const Case cases[] = {
        {"UPDATE vpns SET protocol = 'vpn'", "ArgumentError"},
        {"UPDATE vpns SET protocol = 'none'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        TestDatabase t;
        t->vpnDao().upsert(Vpn{.ip = "a", .port = 1, .country = "", .config = "{}", .id = "v1"});
        // Plain SQL goes round the record type, so a protocol text that no VPNProtocol value
        // stands for can reach the row.
        t->execute(c.update, {}, {"vpns"});
        std::string error;
        try {
            // The text turns into a protocol during this read: 'vpn' names none and throws, while
            // 'none' is a value of its own and reads back as VPNProtocol::none.
            const auto vpn = t->vpnDao().watchVpn("v1").fetch();
            EXPECT_EQ(vpn->protocol, VPNProtocol::none);
        } catch (const AppError& e) {
            error = std::string(e.kindName());
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(RecordRows, NullInARequiredColumnFailsTheReadNamingIt) {
    TestDatabase t;
    std::string error;
    // Selecting constants under column names gives a NULL "ip" that the real table would refuse to
    // store.
    t->select("SELECT NULL AS \"ip\", 'x' AS \"city\"", {}, [&](const SqliteStatement& s) {
        const RowReader row(s, "vpns");
        // The accessor decides what a NULL means: optionalText returns nullopt for the same column
        // on which text throws.
        EXPECT_EQ(row.optionalText("ip"), std::nullopt);
        EXPECT_EQ(row.text("city"), "x");
        try {
            row.text("ip");
        } catch (const TypeError& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "vpns.ip is NULL in a NOT NULL column");
}
