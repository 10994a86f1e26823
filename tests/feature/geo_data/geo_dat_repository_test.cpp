/*
 * Checks how geoip and geosite files become database rows and how country rules then refer to
 * those rows. Protobuf lists are built in code, written to a temporary folder and imported, and
 * the stored rows are read back by category code. Further tests add routing rules that hold a
 * row's id and load the active rules from them. The last one uses the packaged files and lets the
 * real core judge the finished configuration.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include <QTemporaryDir>

#include "core/model/geo_data.pb.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/test_database.h"
#include "core/settings/settings_state.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "geo_data_folder.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/proxy_core/v2ray_core.h"

namespace {

namespace router = xray::app::router;

// Builds a string byte by byte, so zero bytes stay in it: {5, 22, 0, 0} gives four bytes, where a
// string made from a plain character literal would end at the first zero.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Without a prefix the protobuf field stays unset and reads back as 0, so leaving it out gives a
// /0 range. The list owns the entry and the new range; the pointers are borrowed.
void addCidr(router::GeoIP* entry, std::string ip, std::optional<unsigned> prefix) {
    router::CIDR* cidr = entry->add_cidr();
    cidr->set_ip(std::move(ip));
    if (prefix) {
        cidr->set_prefix(*prefix);
    }
}

std::string geoipFixture() {
    router::GeoIPList list;
    router::GeoIP* ir = list.add_entry();
    ir->set_country_code("ir");
    addCidr(ir, bytes({5, 22, 0, 0}), 17);
    router::GeoIP* de = list.add_entry();
    de->set_country_code("DE");
    addCidr(de, bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 128);
    addCidr(de, bytes({0, 0, 0, 0}), std::nullopt);
    router::GeoIP* lan = list.add_entry();
    lan->set_country_code("PRIVATE");
    addCidr(lan, bytes({10, 0, 0, 0}), 8);
    return list.SerializeAsString();
}

std::string geositeFixture() {
    router::GeoSiteList list;
    router::GeoSite* site = list.add_entry();
    site->set_country_code("CN");
    router::Domain* domain = site->add_domain();
    domain->set_type(router::Domain::RootDomain);
    domain->set_value("example.org");
    router::Domain* full = site->add_domain();
    full->set_type(router::Domain::Full);
    full->set_value("www.example.cn");
    return list.SerializeAsString();
}

class GeoDatRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_repository = std::make_unique<GeoDatRepository>(
            std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
            [this] { return m_folder.path().toStdString(); }, m_database.clock);
    }

    std::string path(const char* name) const {
        return m_folder.filePath(QString::fromLatin1(name)).toStdString();
    }

    void write(const char* name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the content is written out
        // before the import; binary mode keeps it unchanged.
        std::ofstream(path(name), std::ios::binary) << content;
    }

    void import() { runTask(m_repository->importFromGeoFiles()); }

    std::map<std::string, GeoDat> stored() {
        std::map<std::string, GeoDat> byCode;
        // The summary lists the rows and getById loads each one with its values. emplace keeps the
        // first row of a code, so the map's size counts distinct codes.
        for (const auto& lite : m_database->geoDatDao().watchSummary(std::nullopt, "").fetch()) {
            byCode.emplace(lite.countryType, *m_database->geoDatDao().getById(lite.id));
        }
        return byCode;
    }

    void addCountryRule(const std::string& id, RuleType type) {
        m_database->routingRuleDao().upsert(RoutingRule{
            .type = type, .value = id, .createDate = DateTime::fromSecondsSinceEpoch(1)});
    }

    QTemporaryDir m_folder;
    TestDatabase m_database;
    std::unique_ptr<GeoDatRepository> m_repository;
};

TEST_F(GeoDatRepositoryTest, ImportsBothFilesWithNamesAndEntries) {
    write("geoip.dat", geoipFixture());
    // The 64 hex digits and the marker form a checksum footer that has to be cut off before
    // parsing, or it would be read as part of the list.
    write("geosite.dat", geositeFixture() + std::string(64, 'f') + "  dlc.dat\n");
    import();

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at("ir").remarks, "Iran");
    EXPECT_EQ(rows.at("ir").value, std::vector<std::string>{"5.22.0.0/17"});
    EXPECT_EQ(rows.at("DE").remarks, "Germany");
    EXPECT_EQ(rows.at("DE").value, (std::vector<std::string>{"2001:db8::1/128", "0.0.0.0/0"}));
    EXPECT_EQ(rows.at("PRIVATE").remarks, std::nullopt);
    EXPECT_EQ(rows.at("CN").geoType, GeoType::site);
    EXPECT_EQ(rows.at("CN").remarks, std::nullopt);
    EXPECT_EQ(rows.at("CN").value,
              (std::vector<std::string>{"Domain:example.org", "Full:www.example.cn"}));
}

TEST_F(GeoDatRepositoryTest, ReimportKeepsIdsAndEditedNames) {
    write("geoip.dat", geoipFixture());
    import();
    const auto first = stored();
    GeoDat edited =
        first.at("DE").copyWith({.remarks = std::optional<std::string>("Deutschland"),
                                 .updateDate = std::optional(DateTime::fromSecondsSinceEpoch(2))});
    m_database->geoDatDao().upsert(edited);
    // The rule stores the row's id, so a reimport that gave the row a new id would leave the rule
    // pointing at nothing.
    addCountryRule(*first.at("ir").id, RuleType::countryBlock);

    import();
    const auto second = stored();
    ASSERT_EQ(second.size(), 3u);
    for (const auto& [code, row] : first) {
        EXPECT_EQ(second.at(code).id, row.id) << code;
    }
    EXPECT_EQ(second.at("DE").remarks, "Deutschland");
    EXPECT_EQ(second.at("ir").remarks, "Iran");
    const GeoCountryRules rules = runTask(m_repository->loadActiveCountryRules());
    EXPECT_EQ(rules.geoDatsById.count(*first.at("ir").id), 1u);
}

TEST_F(GeoDatRepositoryTest, MissingFilesWriteNothingAndBrokenOnesAreLogged) {
    import();
    EXPECT_TRUE(m_database->geoDatDao().isEmpty());

    // Capturing starts after the first import, so the single record belongs to the broken geosite
    // file. The geoip file beside it is still imported, with its three rows.
    LogCapture log;
    write("geosite.dat", "\xff\xff\xff garbage");
    write("geoip.dat", geoipFixture());
    import();
    EXPECT_EQ(log.matching(LogLevel::Severe, "Failed to parse geosite.dat").size(), 1u);
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(GeoDatRepositoryTest, ActiveRulesNameCategoriesWithoutTheirEntries) {
    EXPECT_FALSE(runTask(m_repository->loadActiveCountryRules()).hasSelections());

    write("geoip.dat", geoipFixture());
    import();
    const auto rows = stored();
    addCountryRule(*rows.at("DE").id, RuleType::countryProxy);
    addCountryRule("no-such-category", RuleType::countryBypass);
    const GeoCountryRules rules = runTask(m_repository->loadActiveCountryRules());
    // Both rules count as selections, but the unknown id finds no row, so one category is loaded.
    // Its value stays empty although DE has two stored ranges.
    EXPECT_EQ(rules.selections.size(), 2u);
    ASSERT_EQ(rules.geoDatsById.size(), 1u);
    const GeoDat& de = rules.geoDatsById.at(*rows.at("DE").id);
    EXPECT_EQ(de.countryType, "DE");
    EXPECT_EQ(de.geoType, GeoType::ip);
    EXPECT_TRUE(de.value.empty());
}

TEST_F(GeoDatRepositoryTest, WithoutAnActiveRuleTheGeoTableIsNotRead) {
    // A read of the table would fail now.
    m_database->execute("DROP TABLE \"geo_dats\"", {}, {"geo_dats"});
    EXPECT_FALSE(runTask(m_repository->loadActiveCountryRules()).hasSelections());
    // With a rule present the table has to be read, and the throw proves that a read would have
    // been noticed above.
    addCountryRule("some-id", RuleType::countryBlock);
    EXPECT_ANY_THROW(runTask(m_repository->loadActiveCountryRules()));
}

TEST_F(GeoDatRepositoryTest, PackagedFilesImportAndTheCoreAcceptsAnImportedCountry) {
    const std::string packaged = SKARNELIO_GEO_DATA_DIR;
    runTask(m_repository->importFromGeoFiles(packaged + "/geoip.dat", packaged + "/geosite.dat"),
            60s);
    const auto rows = stored();
    ASSERT_TRUE(rows.contains("DE"));
    ASSERT_TRUE(rows.contains("PRIVATE"));
    addCountryRule(*rows.at("DE").id, RuleType::countryBypass);

    const SettingsState settings = SettingsState().copyWith({.routingProxyRule = true});
    VpnConfig config =
        VpnConfig::fromJson(R"({"protocol":"socks","address":"127.0.0.1","port":"1080"})");
    config.prepare(settings, runTask(m_repository->loadActiveCountryRules()));
    config.initializeConfig();
    const std::string text = config.configString();
    // The configuration refers to the category by its lower-case code, though the row is stored as
    // DE; the core looks its ranges up itself.
    EXPECT_NE(text.find("geoip:de"), std::string::npos);
    const auto verdict = V2RayCore::check(text);
    EXPECT_TRUE(verdict.accepted) << verdict.output;
}

}  // namespace
