/*
 * Checks the queries and writes of the subscription, domain, routing rule and geo data DAOs
 * against a test database. A test fills its tables through the DAO, a fixture or raw SQL, then
 * calls fetch() on a watch query for its current result. Lists are mostly compared as ids or names
 * in order, so the sort order is part of what is expected. Raw SQL is used to store what a DAO
 * would not write itself, and it passes the names of the changed tables along.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/dao/server_fixture.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"

namespace {

// Keeps the order of the rows. A row without an id turns into "?", which shows up as a mismatch in
// the comparison instead of an exception.
template <class Record>
std::vector<std::string> idsOf(const std::vector<Record>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        ids.push_back(row.id.value_or("?"));
    }
    return ids;
}

std::vector<std::string> namesOf(const std::vector<Domain>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.domainName);
    }
    return names;
}

// All rules share one creation date, so no order expected in these tests can come from it.
RoutingRule rule(std::string id, RuleType type, std::string value, bool status = true) {
    return RoutingRule{.type = type,
                       .value = std::move(value),
                       .status = status,
                       .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
                       .id = std::move(id)};
}

GeoDat geo(std::string id, GeoType type, std::string code, std::optional<std::string> remarks) {
    return GeoDat{.geoType = type,
                  .countryType = std::move(code),
                  .remarks = std::move(remarks),
                  .value = {"1.2.3.0/24"},
                  .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
                  .id = std::move(id)};
}

using Ids = std::vector<std::string>;

}  // namespace

TEST(SubscriptionDao, ListsOldestFirstAndSearch) {
    TestDatabase t;
    writeServerFixture(t.db());
    auto& dao = t->subscriptionDao();
    EXPECT_EQ(idsOf(dao.watchSubscriptions().fetch()), (Ids{"sub-1", "sub-2", "sub-3"}));
    // sub-2 drops out as soon as enabled ones are asked for, and sub-1 once they must be automatic
    // too.
    EXPECT_EQ(idsOf(dao.watchEnabledSubscriptions().fetch()), (Ids{"sub-1", "sub-3"}));
    EXPECT_EQ(idsOf(dao.watchEnabledAutoSubscriptions().fetch()), (Ids{"sub-3"}));

    struct Case {
        std::int64_t limit;
        std::string term;
        Ids ids;
    };
    // With an empty term, limit 1 cuts the oldest-first list down to sub-1.
    const Case cases[] = {
        {10, "EXAMPLE", {"sub-1", "sub-3"}},  // in the address, in any case
        {10, "work", {"sub-1"}},              // in the remark
        {10, "st_", {}},                      // "_" is no wildcard: not "list." nor "paste"
        {10, "st.", {"sub-1"}},
        {1, "", {"sub-1"}},
        {10, "nothing", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(dao.watchSearchSubscriptions(c.limit, c.term).fetch()), c.ids) << c.term;
    }
}

TEST(DomainDao, ListsByKindAndAddress) {
    TestDatabase t;
    auto& dao = t->domainDao();
    // A new database can come with seeded domains, which would mix into the exact lists below.
    t->execute("DELETE FROM domains", {}, {"domains"});
    const auto site = [](std::string name, bool status, bool preliminary) {
        return Domain{.domainName = std::move(name),
                      .status = status,
                      .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
                      .preliminary = preliminary};
    };
    dao.insertAll({site("https://c.example", true, false), site("https://a.example", false, false),
                   site("http://z.example", true, true), site("http://y.example", false, true),
                   site("https://b.example", true, false)});
    // The expected order is that of the address text, not of insertion (c, a, z, y, b): "http:"
    // sorts before "https:" because ':' comes before 's'.
    EXPECT_EQ(namesOf(dao.watchDomains().fetch()),
              (Ids{"http://y.example", "http://z.example", "https://a.example", "https://b.example",
                   "https://c.example"}));
    EXPECT_EQ(namesOf(dao.watchActiveNonPreliminaryUrls().fetch()),
              (Ids{"https://b.example", "https://c.example"}));
    // Preliminary addresses must be active as well: y.example is preliminary but switched off, so
    // z.example is left alone.
    EXPECT_EQ(namesOf(dao.watchPreliminaryUrls().fetch()), (Ids{"http://z.example"}));
    // The address is unique.
    EXPECT_THROW(dao.upsert(site("https://c.example", false, false)), DatabaseError);
}

TEST(RoutingRuleDao, ReplaceCountryRulesIsAllOrNothing) {
    TestDatabase t;
    auto& dao = t->routingRuleDao();
    // Two rules share the value "A" but differ in kind, which shows whether a replacement by value
    // reaches beyond the country kinds.
    dao.insertAll({rule("a-bypass", RuleType::countryBypass, "A"),
                   rule("b-block", RuleType::countryBlock, "B"),
                   rule("a-domain", RuleType::proxy, "A")});

    // An entry with a kind sets the country rule of its value, so "A" goes from bypass to proxy.
    // An entry without one removes the rule, so "B" disappears.
    dao.replaceCountryRules({{"A", RuleType::countryProxy}, {"B", std::nullopt}});
    const auto rules = dao.watchCountryRules().fetch();
    // Stops the test here on a wrong count, since rules[0] must exist for the checks that follow.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].value, "A");
    EXPECT_EQ(rules[0].type, RuleType::countryProxy);
    EXPECT_TRUE(rules[0].status);
    // The stored date has whole seconds, so the clock's time passes through seconds to lose its
    // fraction before the comparison.
    EXPECT_EQ(rules[0].createDate, DateTime::fromSecondsSinceEpoch(
                                       DateTime::fromClock(t.clock.now()).secondsSinceEpoch()));
    EXPECT_EQ(idsOf(dao.watchRoutingRulesByType(RuleType::proxy).fetch()), (Ids{"a-domain"}));

    // A value over the column's limit fails the second entry: the first is undone with it.
    const auto before = selectAll(t.db(), "SELECT id, type, value FROM routing_rules ORDER BY id");
    // The order of the entries matters: the valid removal of "A" comes first, so there is a change
    // to undo when the 256-character value throws.
    EXPECT_THROW(dao.replaceCountryRules(
                     {{"A", std::nullopt}, {std::string(256, 'x'), RuleType::countryBlock}}),
                 ArgumentError);
    EXPECT_EQ(selectAll(t.db(), "SELECT id, type, value FROM routing_rules ORDER BY id"), before);
}

TEST(RoutingRuleDao, CountryRuleMapsAndRulesByType) {
    TestDatabase t;
    auto& dao = t->routingRuleDao();
    dao.insertAll(
        {rule("1", RuleType::countryBypass, "g2"), rule("2", RuleType::countryBlock, "g1"),
         rule("3", RuleType::countryProxy, "g3", false), rule("4", RuleType::block, "g4"),
         rule("5", RuleType::block, "b.example"), rule("6", RuleType::block, "a.example", false)});
    // This map leaves out the disabled g3, which the watched map below keeps. g4 is in neither, as
    // its kind is not a country one.
    EXPECT_EQ(dao.loadCountryRuleMap(),
              (std::map<std::string, RuleType>{{"g1", RuleType::countryBlock},
                                               {"g2", RuleType::countryBypass}}));
    EXPECT_EQ(dao.watchCountryRulesMap().fetch(),
              (std::map<std::string, RuleType>{{"g1", RuleType::countryBlock},
                                               {"g2", RuleType::countryBypass},
                                               {"g3", RuleType::countryProxy}}));
    // The ids follow their values: g1 belongs to id 2, g2 to id 1 and g3 to id 3.
    EXPECT_EQ(idsOf(dao.watchCountryRules().fetch()), (Ids{"2", "1", "3"}));
    EXPECT_EQ(idsOf(dao.watchActiveRoutingRulesByType(RuleType::block).fetch()), (Ids{"5", "4"}));
    EXPECT_EQ(idsOf(dao.watchRoutingRulesByType(RuleType::block).fetch()), (Ids{"6", "5", "4"}));
    // The same value may stand once per kind.
    dao.upsert(rule("7", RuleType::proxy, "b.example"));
    // Id 5 already holds b.example as a block rule, so a new id with the same pair throws instead
    // of replacing that row.
    EXPECT_THROW(dao.upsert(rule("8", RuleType::block, "b.example")), DatabaseError);
}

TEST(GeoDatDao, SummaryFilterAndReads) {
    TestDatabase t;
    auto& dao = t->geoDatDao();
    EXPECT_TRUE(dao.isEmpty());
    dao.insertAll({geo("ir", GeoType::ip, "IR", "Iran"), geo("de", GeoType::ip, "DE", "Germany"),
                   geo("cn", GeoType::site, "cn", std::nullopt),
                   geo("ads", GeoType::site, "category-ads", std::nullopt)});
    EXPECT_FALSE(dao.isEmpty());

    struct Case {
        std::optional<GeoType> type;
        std::string search;
        Ids ids;
    };
    // Kind and text must both match: "a" also occurs in "Iran" and "Germany", but the last case
    // asks for site entries and gets just "ads".
    const Case cases[] = {
        {std::nullopt, "", {"de", "ir", "ads", "cn"}},  // by code, upper case first
        {GeoType::ip, "", {"de", "ir"}},
        {std::nullopt, "  ir \t", {"ir"}},  // trimmed; "IR" matches in any case
        {std::nullopt, "   ", {"de", "ir", "ads", "cn"}},
        {std::nullopt, "germ", {"de"}},  // in the display name
        {GeoType::site, "a", {"ads"}},
    };
    for (const auto& c : cases) {
        Ids ids;
        for (const auto& lite : dao.watchSummary(c.type, c.search).fetch()) {
            ids.push_back(lite.id);
        }
        // The quotes make searches of spaces and tabs visible in a failure message.
        EXPECT_EQ(ids, c.ids) << "\"" << c.search << "\"";
    }
    // The codes of the countries whose shown name holds the text are found as well (a Persian
    // user's "ایران"), in any case; without a text they add no condition.
    const auto summaryIds = [&](const std::string& search, const std::vector<std::string>& codes) {
        Ids result;
        for (const auto& lite : dao.watchSummary(std::nullopt, search, codes).fetch()) {
            result.push_back(lite.id);
        }
        return result;
    };
    EXPECT_EQ(summaryIds("ایران", {"IR"}), Ids{"ir"});
    // Codes match in any case, so "ir" finds the stored "IR", and several codes add up.
    EXPECT_EQ(summaryIds("ی", {"ir", "DE"}), (Ids{"de", "ir"}));
    // Without codes the text itself has to match, and neither "IR" nor "Iran" contains it.
    EXPECT_EQ(summaryIds("ایران", {}), Ids{});
    EXPECT_EQ(summaryIds("", {"IR"}), (Ids{"de", "ir", "ads", "cn"}));
    const auto summary = dao.watchSummary(GeoType::ip, "iran").fetch();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(
        summary[0],
        (GeoDatLite{.id = "ir", .countryType = "IR", .geoType = GeoType::ip, .remarks = "Iran"}));

    EXPECT_EQ(dao.getById("ir")->countryType, "IR");
    // An unknown id gives an empty optional, not an exception.
    EXPECT_EQ(dao.getById("missing"), std::nullopt);
    EXPECT_EQ(dao.watchById("cn").fetch()->value, (std::vector<std::string>{"1.2.3.0/24"}));

    // More ids than SQLite takes in one statement, most of them missing, one twice.
    std::vector<std::string> ids = {"cn", "ir", "cn"};
    for (int i = 0; i < 1500; ++i) {
        ids.push_back("missing-" + std::to_string(i));
    }
    // "de" stands last of the 1504 ids, so a read that gave up after a first portion would miss
    // it.
    ids.push_back("de");
    auto found = idsOf(dao.getByIds(ids));
    // Sorted here because the order in which getByIds returns rows is not under test. The repeated
    // "cn" must still yield one row.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Ids{"cn", "de", "ir"}));

    // An unknown kind in the table fails the list's result.
    t->execute("UPDATE geo_dats SET geo_type = 'asn' WHERE id = 'cn'", {}, {"geo_dats"});
    // One bad row fails the whole list instead of being skipped. This step stays last, as the row
    // remains unreadable for later lists.
    EXPECT_THROW(dao.watchSummary(std::nullopt, "").fetch(), ArgumentError);
}

TEST(GeoDatDao, EmptyIdListReadsNothing) {
    // The locator throws when asked for the file, so the test fails if creating the DAO or reading
    // an empty id list tries to open the database.
    Database db({.locateFile = []() -> std::filesystem::path {
                     throw StateError("the database must not be opened");
                 },
                 .key = std::string(testDatabaseKey)});
    EXPECT_TRUE(db.geoDatDao().getByIds({}).empty());
}

TEST(GeoDatDao, StoredEntryListsReadLeniently) {
    TestDatabase t;
    auto& dao = t->geoDatDao();
    dao.upsert(geo("g", GeoType::ip, "IR", std::nullopt));
    struct Case {
        std::string stored;
        std::vector<std::string> entries;
    };
    // Array elements become text one by one, so null turns into "null" and 2.5 into "2.5". Valid
    // JSON that is no array, and text that is no JSON, both read as an empty list without an
    // exception.
    const Case cases[] = {
        {R"([1, null, "a", 2.5, true])", {"1", "null", "a", "2.5", "true"}},
        {"{}", {}},
        {"not json", {}},
        {"[]", {}},
    };
    for (const auto& c : cases) {
        // Needs no WHERE, since "g" is the one row the test adds. Writing the column directly puts
        // in text that is no list.
        t->execute("UPDATE geo_dats SET value = ?", {c.stored}, {"geo_dats"});
        EXPECT_EQ(dao.getById("g")->value, c.entries) << c.stored;
    }
}
