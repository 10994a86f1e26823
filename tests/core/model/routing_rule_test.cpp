/*
 * Checks the JSON, column and text forms of a routing rule, and that its status counts in equality
 * and hash.
 */
#include "core/model/routing_rule.h"

#include <gtest/gtest.h>

namespace {

const DateTime ruleMade = DateTime::fromSecondsSinceEpoch(1'709'281'800);

TEST(RoutingRule, JsonColumnsAndTextUseTheWireNames) {
    RoutingRule rule{
        .type = RuleType::countryBypass, .value = "geo-1", .status = true, .createDate = ruleMade};
    EXPECT_EQ(rule.toJson().dump(),
              R"({"type":"countryBypass","value":"geo-1","status":true,)"
              R"("createDate":"2024-03-01T08:30:00.000Z","id":null,"updateDate":null})");
    const ColumnMap fresh = rule.toColumns();
    // Type, value, status and creation date are always written. The id and update date join only
    // when set, and the other two dates checked below are not among the columns.
    EXPECT_EQ(fresh.entries().size(), 4u);
    EXPECT_EQ(*fresh.find("type"), ColumnMap::Value(std::string("countryBypass")));
    EXPECT_EQ(*fresh.find("status"), ColumnMap::Value(std::int64_t{1}));
    EXPECT_FALSE(fresh.contains("id"));
    EXPECT_FALSE(fresh.contains("update_date"));
    EXPECT_FALSE(fresh.contains("deletion_date"));
    EXPECT_FALSE(fresh.contains("last_sync_date"));

    rule.id = "rule-1";
    rule.updateDate = ruleMade;
    // Dates are stored in milliseconds, so the 1'709'281'800 seconds appear multiplied by 1000;
    // the status above is stored as the integer 1.
    EXPECT_EQ(*rule.toColumns().find("update_date"),
              ColumnMap::Value(std::int64_t{1'709'281'800'000}));
    EXPECT_EQ(rule.toString().rfind("RoutingRule(type: RuleType.countryBypass, value: geo-1, ", 0),
              0u);

    RoutingRule toggled = rule;
    toggled.status = false;
    EXPECT_NE(toggled, rule);
    EXPECT_NE(std::hash<RoutingRule>{}(toggled), std::hash<RoutingRule>{}(rule));
}

}  // namespace
