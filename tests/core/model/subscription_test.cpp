/*
 * Checks the two stored records for subscriptions and test sites: their defaults, JSON keys,
 * database columns, copies and text forms. For a subscription the JSON, the columns and the text
 * differ in which fields they carry, and the tests pin those differences. A site is also checked
 * for the host it takes from its address.
 */
#include "core/model/subscription.h"

#include <gtest/gtest.h>

#include "core/model/domain.h"

namespace {

const DateTime createdAt = DateTime::fromSecondsSinceEpoch(1'709'281'800);

TEST(Subscription, AMinimalSubscriptionHasItsDefaultsAndNineJsonKeys) {
    // Only the address and creation date are given, so the three switches asserted below show
    // their defaults.
    const Model::Subscription subscription{.url = "https://lists.example.com/sub",
                                           .createDate = createdAt};
    EXPECT_TRUE(subscription.manuallyUpdate);
    EXPECT_FALSE(subscription.automaticallyUpdate);
    EXPECT_TRUE(subscription.isSpeedChecked);
    EXPECT_EQ(subscription.toJson().dump(),
              R"({"url":"https://lists.example.com/sub","createDate":"2024-03-01T08:30:00.000Z",)"
              R"("id":null,"updateDate":null,"deletionDate":null,"remark":null,)"
              R"("manuallyUpdate":true,"automaticallyUpdate":false,"isSpeedChecked":true})");
    Model::Subscription synced = subscription;
    synced.lastSyncDate = createdAt;
    // The sync date is not part of the JSON, so both texts agree, yet equality does compare it.
    // Code that looks for changes through the JSON alone would miss a sync.
    EXPECT_EQ(synced.toJson(), subscription.toJson());
    EXPECT_NE(synced, subscription);
}

TEST(Subscription, ColumnsLeaveOutOnlyAnAbsentIdAndUpdateDate) {
    struct Case {
        const char* name;
        Model::Subscription subscription;
        bool hasId;
    };
    // The id and update date are both absent or both set in a row, so one flag covers the two
    // columns.
    const Case cases[] = {
        {"fresh", {.url = "u", .createDate = createdAt}, false},
        {"stored",
         {.url = "u", .createDate = createdAt, .id = "s-1", .updateDate = createdAt},
         true},
    };
    for (const Case& c : cases) {
        const ColumnMap columns = c.subscription.toColumns();
        EXPECT_EQ(columns.contains("id"), c.hasId) << c.name;
        EXPECT_EQ(columns.contains("update_date"), c.hasId) << c.name;
        for (const char* column : {"remark", "deletion_date", "last_sync_date"}) {
            // Stops the test if the column is missing, because the next line dereferences the
            // result of find().
            ASSERT_TRUE(columns.contains(column)) << c.name << " " << column;
            EXPECT_EQ(*columns.find(column), ColumnMap::Value(nullptr)) << c.name << " " << column;
        }
        // Switches are stored as the integers 1 and 0.
        EXPECT_EQ(*columns.find("manually_update"), ColumnMap::Value(std::int64_t{1})) << c.name;
        EXPECT_EQ(*columns.find("automatically_update"), ColumnMap::Value(std::int64_t{0}))
            << c.name;
    }
}

TEST(Subscription, CopyWithTellsKeepFromClearAndKeepsTheDates) {
    const Model::Subscription original{.url = "https://a.example/s",
                                       .createDate = createdAt,
                                       .id = "s-1",
                                       .updateDate = createdAt,
                                       .remark = "Mine"};
    EXPECT_EQ(original.copyWith({}), original);
    // A field named with nullopt is cleared and one not named is kept, so the id and remark go
    // while the update date stays.
    const Model::Subscription cleared =
        original.copyWith({.remark = std::nullopt, .id = std::nullopt});
    EXPECT_EQ(cleared.remark, std::nullopt);
    EXPECT_EQ(cleared.id, std::nullopt);
    EXPECT_EQ(cleared.updateDate, createdAt);
    // Starts again from the original and not from the cleared copy, which is why the remark is
    // still there.
    const Model::Subscription synced =
        original.copyWith({.automaticallyUpdate = true, .lastSyncDate = createdAt});
    EXPECT_TRUE(synced.automaticallyUpdate);
    EXPECT_EQ(synced.lastSyncDate, createdAt);
    EXPECT_EQ(synced.remark, "Mine");
    // The text form shows the sync date but not the address, which may carry a token.
    const std::string text = synced.toString();
    EXPECT_EQ(text.rfind("Subscription(url: ", 0), 0u);
    EXPECT_NE(text.find(", lastSyncDate: "), std::string::npos);
    EXPECT_EQ(text.find("a.example"), std::string::npos);
}

TEST(Domain, HostPartJsonAndColumns) {
    struct Case {
        const char* domainName;
        const char* host;
    };
    // Only a named host is returned. A numeric address gives an empty text, and so does text that
    // is no address at all.
    const Case cases[] = {{"https://www.gstatic.com/generate_204", "www.gstatic.com"},
                          {"http://1.1.1.1/", ""},
                          {"not a site", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ((Domain{.domainName = c.domainName, .createDate = createdAt}).domain(), c.host)
            << c.domainName;
    }
    const Domain site{.domainName = "https://example.com", .status = true, .createDate = createdAt};
    EXPECT_EQ(
        site.toJson().dump(),
        R"({"domainName":"https://example.com","status":true,)"
        R"("createDate":"2024-03-01T08:30:00.000Z","preliminary":false,"id":null,"updateDate":null})");
    const ColumnMap columns = site.toColumns();
    // The JSON has six keys, with null for an absent id and update date, but a new site fills just
    // four columns.
    EXPECT_EQ(columns.entries().size(), 4u);
    EXPECT_FALSE(columns.contains("deletion_date"));
    EXPECT_EQ(site.toString().rfind("Domain(domainName: https://example.com, ", 0), 0u);
}

}  // namespace
