/*
 * Checks how a VPN's status travels as JSON and as database columns. Both forms start from the
 * same record but treat unset members and dates differently: the JSON writes null and ISO texts,
 * the columns leave some names out and hold dates as integers.
 */
#include "core/model/vpn_status.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

namespace {

// 2024-03-01T08:30:00.250Z. The 250 ms show which forms keep the fraction and which cut it.
const DateTime created = DateTime::fromMillisecondsSinceEpoch(1'709'281'800'250);

}  // namespace

TEST(VpnStatus, JsonKeysInOrderAndRoundTrip) {
    const VpnStatus status{.speed = 12.5,
                           .status = true,
                           .createDate = created,
                           .yourSpeed = 180,
                           .id = "vpn-1",
                           .lastSyncDate = created};
    EXPECT_EQ(status.toJson().dump(),
              R"({"speed":12.5,"status":true,"createDate":"2024-03-01T08:30:00.250Z",)"
              R"("yourSpeed":180.0,"id":"vpn-1","updateDate":null,"deletionDate":null})");
    // The sync date is not in the JSON, so it has to be cleared before comparing; nullopt in
    // copyWith clears a member.
    EXPECT_EQ(VpnStatus::fromJson(status.toJson()),
              status.copyWith({.lastSyncDate = std::nullopt}));
}

TEST(VpnStatus, ReadsAnyNumberAsRealAndFailsOnMissingOrMistypedKeys) {
    const VpnStatus read = VpnStatus::fromJson(Json::parse(
        R"({"speed":3,"status":false,"createDate":"2024-03-01T08:30:00Z","yourSpeed":7})"));
    EXPECT_DOUBLE_EQ(read.speed, 3.0);
    EXPECT_EQ(read.yourSpeed, 7.0);
    EXPECT_EQ(read.id, std::nullopt);
    // Each text spoils one thing: speed missing, speed as text, status as a number, createDate
    // missing, yourSpeed as text.
    for (const char* text :
         {R"({"status":true,"createDate":"2024-03-01T08:30:00Z"})",
          R"({"speed":"3","status":true,"createDate":"2024-03-01T08:30:00Z"})",
          R"({"speed":3,"status":1,"createDate":"2024-03-01T08:30:00Z"})",
          R"({"speed":3,"status":true})",
          R"({"speed":3,"status":true,"createDate":"2024-03-01T08:30:00Z","yourSpeed":"7"})"}) {
        EXPECT_THROW(VpnStatus::fromJson(Json::parse(text)), AppError) << text;
    }
}

TEST(VpnStatus, ColumnsLeaveOutAnAbsentDelaySoThatAnUpsertKeepsTheMeasuredOne) {
    const VpnStatus fromList{.speed = 2, .status = true, .createDate = created};
    const ColumnMap columns = fromList.toColumns();
    // A column left out is one that an upsert has no value for, whereas the unset deletion_date
    // below is written as null.
    EXPECT_FALSE(columns.contains("your_speed"));
    EXPECT_FALSE(columns.contains("id"));
    EXPECT_FALSE(columns.contains("update_date"));
    EXPECT_EQ(*columns.find("status"), ColumnMap::Value(std::int64_t{1}));
    // Whole seconds, without the 250 ms; update_date below keeps them because it is stored in
    // milliseconds.
    EXPECT_EQ(*columns.find("create_date"), ColumnMap::Value(std::int64_t{1'709'281'800}));
    EXPECT_EQ(*columns.find("deletion_date"), ColumnMap::Value(nullptr));

    const ColumnMap measured =
        fromList.copyWith({.yourSpeed = 95.5, .id = "vpn-1", .updateDate = created}).toColumns();
    EXPECT_EQ(*measured.find("your_speed"), ColumnMap::Value(95.5));
    EXPECT_EQ(*measured.find("id"), ColumnMap::Value(std::string("vpn-1")));
    EXPECT_EQ(*measured.find("update_date"), ColumnMap::Value(std::int64_t{1'709'281'800'250}));
}
