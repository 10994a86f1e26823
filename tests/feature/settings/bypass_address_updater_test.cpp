/*
 * Checks how the by-pass addresses are rebuilt from a saved settings state: plain addresses,
 * looked-up host names and geo categories end up as one comma-joined text in the store. The
 * fixture seeds a test resolver and the geo tables, runs an update to its end and compares both
 * the stored text and the names that were asked for. Two further tests swap in a database that
 * fails and a resolver that answers late, to pin what survives a failure and which of several
 * overlapping updates wins.
 */
#include "feature/settings/bypass_address_updater.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "feature/settings/settings_test_bed.h"
#include "support/event_loop.h"

namespace {

using List = SettingsState::TextList;

class BypassAddressUpdaterTest : public ::testing::Test, public SettingsTestBed {
protected:
    BypassAddressUpdaterTest() {
        m_dns->setAddresses("example.com",
                            {hostAddress("2001:db8::7"), hostAddress("198.51.100.7")});
        m_dns->setAddresses("www.example.net", {hostAddress("198.51.100.8")});
        addGeo("ir", GeoType::ip, {"2.144.0.0/14", "5.22.0.0/17"});
        // The three entries take different paths: the Domain and Full names are looked up, while
        // the Regex one names no host and adds nothing.
        addGeo("ads", GeoType::site,
               {"Domain:example.com", "Regex:^ad\\.", "Full:www.example.net"});
    }

    void update(const SettingsState& saved) { runTask(m_updater.update(saved)); }

    // The stored text itself: a list read back would hide a leading or doubled comma.
    std::string storedText() const {
        return m_store->getString("bypassResolvedIps").value_or("<absent>");
    }

    BypassAddressUpdater m_updater{m_preferences, database(), m_dns};
};

TEST_F(BypassAddressUpdaterTest, StoresTheAddressesOfTheSavedRules) {
    const struct {
        const char* name;
        bool customRules;
        std::optional<List> bypass;
        std::optional<List> countries;
        std::string stored;
        List lookUps;
    } cases[] = {
        {"custom rules off", false, List{"example.com", "10.0.0.0/8"}, List{"ir"}, "", {}},
        {"no by-pass rules", true, std::nullopt, std::nullopt, "", {}},
        {"addresses alone",
         true,
         List{" 10.0.0.0/8 ", "fe80::1"},
         List{},
         "10.0.0.0/8,fe80::1",
         {}},
        {"names after addresses",
         true,
         List{"example.com", "geosite:cn", "192.0.2.1", "regexp:.*\\.example\\.org"},
         std::nullopt,
         "192.0.2.1,198.51.100.7,2001:db8::7",
         {"example.com"}},
        // Nothing to merge into: no leading comma.
        {"a country category alone", true, List{}, List{"ir"}, "2.144.0.0/14,5.22.0.0/17", {}},
        {"countries add what is new",
         true,
         List{"5.22.0.0/17", "www.example.net"},
         List{"ads", "ir", "missing"},
         "5.22.0.0/17,198.51.100.8,198.51.100.7,2001:db8::7,2.144.0.0/14",
         {"www.example.net", "example.com", "www.example.net"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An old value must be in place, or the cases that expect an empty text could not tell a
        // cleared list from one never written.
        m_preferences->setBypassResolvedIps({"stale"});
        // The resolver's request list grows over the cases, so only the part after this mark
        // belongs to the current one.
        const size_t before = m_dns->requests().size();
        update(SettingsState({.routingProxyRule = c.customRules,
                              .bypassCountryRoutingRules = c.countries,
                              .bypassRoutingRules = c.bypass}));
        EXPECT_EQ(storedText(), c.stored);
        EXPECT_EQ(
            List(m_dns->requests().begin() + static_cast<long>(before), m_dns->requests().end()),
            c.lookUps);
    }
}

TEST_F(BypassAddressUpdaterTest, AFailedCategoryReadKeepsTheRulesAddresses) {
    // A plain file where the database's folder belongs: every statement fails.
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("support")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path callback captures the folder by reference, so the folder has to be declared before
    // the database and outlive it.
    const auto locked = std::make_shared<Database>(Database::Options{
        .locateFile =
            [&] {
                return std::filesystem::path(
                    folder.filePath(QStringLiteral("support/skarnelio.sqlite")).toStdString());
            },
        .key = std::string(testDatabaseKey)});
    BypassAddressUpdater updater(m_preferences, locked, m_dns);
    const SettingsState saved({.routingProxyRule = true,
                               .bypassCountryRoutingRules = List{"ir"},
                               .bypassRoutingRules = List{"10.0.0.0/8"}});
    // The error reaches the caller, yet the addresses of the rules were stored before the category
    // was read and stay.
    EXPECT_THROW(runTask(updater.update(saved)), DatabaseError);
    EXPECT_EQ(storedText(), "10.0.0.0/8");
}

TEST_F(BypassAddressUpdaterTest, AnUpdateStillWaitingGivesWayToALaterOne) {
    BypassAddressUpdater updater(m_preferences, database(),
                                 std::make_shared<DelayedDnsResolver>(m_dns));
    const auto saving = [](List rules) {
        return SettingsState({.routingProxyRule = true, .bypassRoutingRules = std::move(rules)});
    };
    m_dns->setAddresses("first.example.org", {hostAddress("192.0.2.1")});
    m_dns->setAddresses("second.example.org", {hostAddress("192.0.2.2")});
    m_dns->setAddresses("third.example.org", {hostAddress("192.0.2.3")});
    // The three updates are made before any is waited for. The first has already asked for its
    // name when it is overtaken, the second gives way before asking, and the third alone stores
    // its address.
    auto first = updater.update(saving({"first.example.org"}));
    auto second = updater.update(saving({"second.example.org"}));
    auto third = updater.update(saving({"third.example.org"}));
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    EXPECT_EQ(m_dns->requests(), (List{"first.example.org", "third.example.org"}));
    EXPECT_EQ(storedText(), "192.0.2.3");
}

}  // namespace
