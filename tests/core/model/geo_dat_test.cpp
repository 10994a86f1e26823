/*
 * Checks how categories from geo data files become stored records. The protobuf messages are built
 * in memory and turned into a GeoDat, whose values are texts such as an address with its prefix or
 * a rule type with its value. The later tests cover the JSON and column forms, copying, equality
 * and hashing, and the rule selections that refer to categories by id.
 */
#include "core/model/geo_dat.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/model/geo_country_rules.h"
#include "core/model/geo_data.pb.h"

namespace {

namespace router = xray::app::router;

// The fixed instant 2024-03-01T08:30:00Z, which the expected JSON below spells out.
const DateTime imported = DateTime::fromSecondsSinceEpoch(1'709'281'800);

// Keeps the order of the entries, so the comparisons below pin the column order as well as the
// names.
std::vector<std::string> columnNames(const ColumnMap& columns) {
    std::vector<std::string> names;
    for (const auto& entry : columns.entries()) {
        names.push_back(entry.column);
    }
    return names;
}

// Builds raw bytes one at a time because addresses contain zeros, at which a string made from a C
// literal would end.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// The number of bytes picks the form: 4 give a dotted IPv4 text, 16 a shortened IPv6 text, and 3
// are an error. The prefix that was not set reads as 0, hence the /0.
TEST(GeoDat, RangesBecomeAddressTextsWithTheirPrefix) {
    router::GeoIP entry;
    entry.set_country_code("IR");
    auto* v4 = entry.add_cidr();
    v4->set_ip(bytes({203, 0, 113, 0}));
    v4->set_prefix(24);
    auto* v6 = entry.add_cidr();  // no prefix in the file
    v6->set_ip(bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05}));
    const GeoDat geoDat = GeoDat::fromGeoIp(entry, "Iran", imported);
    EXPECT_EQ(geoDat.geoType, GeoType::ip);
    EXPECT_EQ(geoDat.countryType, "IR");
    EXPECT_EQ(geoDat.remarks, "Iran");
    EXPECT_EQ(geoDat.value, (std::vector<std::string>{"203.0.113.0/24", "2001:db8::5/0"}));

    router::CIDR broken;
    broken.set_ip(bytes({1, 2, 3}));
    EXPECT_THROW(GeoDat::cidrText(broken), FormatError);
}

TEST(GeoDat, DomainRulesBecomeTypeNameAndValue) {
    struct Case {
        int type;
        const char* expected;
    };
    const Case cases[] = {{0, "Plain:ads"},
                          {1, "Regex:^ad\\."},
                          {2, "Domain:example.org"},
                          {3, "Full:example.org"},
                          {7, "Plain:example.org"}};
    for (const Case& c : cases) {
        // Read from the wire, as a file holds it, so that an unknown number is what the reader
        // sees.
        router::Domain written;
        written.set_type(static_cast<router::Domain::Type>(c.type));
        // Takes what follows the first colon, so Regex:^ad\. yields ^ad\. as the value. Type 7 has
        // no name of its own and is expected to come out as Plain.
        const std::string value =
            std::string(c.expected).substr(std::string(c.expected).find(':') + 1);
        written.set_value(value);
        router::Domain read;
        ASSERT_TRUE(read.ParseFromString(written.SerializeAsString()));
        EXPECT_EQ(GeoDat::domainRuleText(read), c.expected) << c.type;
    }
}

// In protobuf zero bytes are a valid message with nothing set, so parsing succeeds and an empty
// file cannot be told from an empty list by the parse result.
TEST(GeoDat, AnEmptyFileHoldsNoCategories) {
    router::GeoIPList ips;
    ASSERT_TRUE(ips.ParseFromString(std::string()));
    EXPECT_EQ(ips.entry_size(), 0);
    router::GeoSiteList sites;
    ASSERT_TRUE(sites.ParseFromString(std::string()));
    EXPECT_EQ(sites.entry_size(), 0);
}

TEST(GeoDat, JsonAndColumnsOfAFreshDomainCategory) {
    router::GeoSite site;
    site.set_country_code("category-ads");
    auto* rule = site.add_domain();
    rule->set_type(router::Domain::Full);
    rule->set_value("ads.example.com");
    // This overload takes no remark, so remarks stays absent and is null in the JSON.
    const GeoDat geoDat = GeoDat::fromGeoSite(site, imported);
    EXPECT_EQ(geoDat.toJson().dump(),
              R"({"geoType":"site","countryType":"category-ads","remarks":null,)"
              R"("value":["Full:ads.example.com"],"createDate":"2024-03-01T08:30:00.000Z",)"
              R"("id":null,"updateDate":null})");
    const ColumnMap columns = geoDat.toColumns();
    // An absent id and update date are left out of the columns, while an absent remark is written
    // as null. Once both are set they follow at the end.
    EXPECT_EQ(columnNames(columns), (std::vector<std::string>{"geo_type", "country_type", "remarks",
                                                              "value", "create_date"}));
    EXPECT_EQ(*columns.find("remarks"), ColumnMap::Value(nullptr));
    // The list of values is held in one column as JSON text.
    EXPECT_EQ(*columns.find("value"), ColumnMap::Value(std::string(R"(["Full:ads.example.com"])")));

    GeoDat stored = geoDat;
    stored.id = "geo-1";
    stored.updateDate = imported;
    EXPECT_EQ(columnNames(stored.toColumns()),
              (std::vector<std::string>{"geo_type", "country_type", "remarks", "value",
                                        "create_date", "id", "update_date"}));
}

TEST(GeoDat, CopyWithTellsKeepFromClearAndEqualityFollowsEntryOrder) {
    GeoDat geoDat{.geoType = GeoType::ip,
                  .countryType = "ir",
                  .remarks = "Iran",
                  .value = {"1.0.0.0/8", "2.0.0.0/8"},
                  .createDate = imported,
                  .id = "geo-1"};
    // A field not named in the changes is kept, whereas one named with nullopt is cleared; a
    // single optional could not tell these two apart.
    EXPECT_EQ(geoDat.copyWith({}), geoDat);
    EXPECT_EQ(geoDat.copyWith({.remarks = std::nullopt}).remarks, std::nullopt);
    const GeoDat edited = geoDat.copyWith({.remarks = "Persia", .updateDate = imported});
    EXPECT_EQ(edited.remarks, "Persia");
    EXPECT_EQ(edited.updateDate, imported);
    EXPECT_EQ(edited.value, geoDat.value);

    GeoDat reordered = geoDat;
    // Same entries in another order: both equality and the hash have to notice it.
    std::swap(reordered.value[0], reordered.value[1]);
    EXPECT_NE(reordered, geoDat);
    EXPECT_NE(std::hash<GeoDat>{}(reordered), std::hash<GeoDat>{}(geoDat));
    // rfind() with position 0 looks only at the start, so this tests a prefix.
    EXPECT_EQ(geoDat.toString().rfind("GeoDat(geoType: GeoType.ip, countryType: ir, ", 0), 0u);
}

TEST(GeoCountryRules, TheEmptyInstanceHasNoSelectionsAndADeletedCategoryStillCounts) {
    EXPECT_FALSE(GeoCountryRules::empty().hasSelections());
    EXPECT_EQ(&GeoCountryRules::empty(), &GeoCountryRules::empty());
    // The id has no entry in geoDatsById, as after the category was deleted; hasSelections() must
    // still count it.
    const GeoCountryRules rules{.selections = {{"deleted-id", RuleType::countryBlock}}};
    EXPECT_TRUE(rules.hasSelections());
    EXPECT_TRUE(rules.geoDatsById.empty());
}

}  // namespace
