/*
 * Runs the entries of the developer overlay against a DeveloperTestBed and checks what they leave
 * in the database, the preferences, the process killer and the VPN channel. Each test sets up
 * rows, preferences or a tunnel file on the bed, takes an actions object from it and then reads
 * the bed's stores and recorders. Dates are computed from the bed's clock, which the actions
 * share, so the expected values are exact.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "core/model/date_time.h"
#include "core/repository/preference_keys.h"
#include "core/system/port_owner_finder.h"
#include "feature/developer/developer_test_bed.h"
#include "feature/developer/test_tunnel.h"
#include "support/event_loop.h"

namespace {

constexpr std::int64_t hourMs = 3'600'000;

// Gives the same answer for whichever port is asked and keeps the ports, so a test can check the
// question as well as the result. An empty pid stands for a port without a listener.
class ListeningOwner final : public PortOwnerFinder {
public:
    explicit ListeningOwner(std::optional<qint64> pid) : m_pid(pid) {}
    QCoro::Task<std::optional<qint64>> findListener(quint16 port) override {
        ports.push_back(port);
        co_return m_pid;
    }
    std::vector<quint16> ports;

private:
    std::optional<qint64> m_pid;
};

class DebugOverlayActionsTest : public ::testing::Test {
protected:
    // Sorted by id, so the expected lists do not depend on the order of insertion.
    std::vector<std::vector<std::string>> servers() {
        return selectAll(bed.database.db(), "SELECT id FROM vpns ORDER BY id");
    }
    DeveloperTestBed bed;
};

// The rows that go are shared and not owned by "me": free-list and no-owner. A private row stays
// even when it belongs to someone else. The row without an owner matters because in SQL a
// comparison with NULL is not true, so a plain "owner differs from me" would miss it.
TEST_F(DebugOverlayActionsTest, DeleteAllVpnsKeepsTheUsersOwnServersAndNoStatus) {
    bed.addServer("mine-private", "me", false);
    bed.addServer("mine-shared", "me", true);
    bed.addServer("free-list", "someone", true);
    bed.addServer("no-owner", nullptr, true);
    bed.addServer("other-private", "someone", false);

    bed.actions().deleteAllVpns();

    EXPECT_EQ(servers(), (std::vector<std::vector<std::string>>{
                             {"mine-private"}, {"mine-shared"}, {"other-private"}}));
    // addServer gave each server a status row, so the statuses of the three kept servers are gone
    // too.
    EXPECT_EQ(selectInt(bed.database.db(), "SELECT count(*) FROM vpn_statuses"), 0);
}

TEST_F(DebugOverlayActionsTest, DateEntriesWithoutStoredDatesStartFromNow) {
    auto actions = bed.actions();
    const auto before = actions.dates();
    // An absent date is shown as the text "null", not as an empty string.
    EXPECT_EQ(before.installation, "null");
    EXPECT_EQ(before.updateInstallation, "null");
    EXPECT_EQ(before.lastShownInterstitialAd, "null");

    const std::int64_t now = bed.database.clock.nowMilliseconds();
    actions.subtractUpdateInstallationDate();
    actions.subtractLastShownInterstitialAd();
    // The key ends in the bed's package version. With nothing stored, the subtraction starts from
    // now and takes off 6 hours, 21,600,000 ms.
    EXPECT_EQ(bed.store->getInt("installationDate_2.0.0"), now - 6 * hourMs);
    // 15 minutes back leaves the 10-minute gap between two ads open at once.
    EXPECT_EQ(bed.store->getInt(PreferenceKeys::lastShownInterstitialAdDate), now - hourMs / 4);
    const auto after = actions.dates();
    EXPECT_EQ(after.updateInstallation,
              DateTime::fromMillisecondsSinceEpoch(now - 6 * hourMs).toLocalString());
    // The plain installation date has its own key, which the update entry leaves unset.
    EXPECT_EQ(after.installation, "null");
}

TEST_F(DebugOverlayActionsTest, DateEntriesWithStoredDatesKeepSubtracting) {
    const std::int64_t installed = 1'700'000'000'123;
    bed.store->setInt(PreferenceKeys::installationDate, installed);
    bed.store->setInt("installationDate_2.0.0", installed);
    // One hour later than the installation, so a mix-up of the stored dates would show in the
    // result.
    bed.store->setInt(PreferenceKeys::lastShownInterstitialAdDate, installed + hourMs);
    auto actions = bed.actions();
    EXPECT_EQ(actions.dates().installation,
              DateTime::fromMillisecondsSinceEpoch(installed).toLocalString());

    actions.subtractUpdateInstallationDate();
    actions.subtractUpdateInstallationDate();
    actions.subtractLastShownInterstitialAd();
    // Two calls add up, 6 + 6 hours from the stored date; starting from now again would lose the
    // first step.
    EXPECT_EQ(bed.store->getInt("installationDate_2.0.0"), installed - 12 * hourMs);
    // One hour less a quarter: 3,600,000 - 900,000 leaves 2,700,000 ms after the installation.
    EXPECT_EQ(bed.store->getInt(PreferenceKeys::lastShownInterstitialAdDate),
              installed + hourMs - hourMs / 4);
    EXPECT_EQ(bed.store->getInt(PreferenceKeys::installationDate), installed);
}

TEST_F(DebugOverlayActionsTest, PreferenceEntries) {
    auto actions = bed.actions();
    EXPECT_FALSE(actions.debugViewMode());
    // The toggle returns the new value, not the one it replaced.
    EXPECT_TRUE(actions.toggleDebugViewMode());
    EXPECT_TRUE(actions.debugViewMode());
    EXPECT_FALSE(actions.toggleDebugViewMode());
    actions.setLocationToIran();
    EXPECT_EQ(bed.store->getString(PreferenceKeys::myCountryCode), "ir");
    EXPECT_EQ(actions.deviceIdTitle(), "Device Id: device-1");
    EXPECT_EQ(actions.clientIdTitle(), "Client Id: me");
    EXPECT_EQ(actions.clientIdClipboardText(), "clientId: me - deviceId: device-1");

    // Runs last, so that the country stored above is there to be wiped.
    actions.wipePreferences();
    EXPECT_FALSE(bed.store->containsKey(PreferenceKeys::myCountryCode));
}

TEST_F(DebugOverlayActionsTest, WipingTheDatabaseStartsANewSeededFile) {
    bed.addServer("mine-private", "me", false);
    // Counted beforehand, so the test holds whatever number of domains the seed contains.
    const auto seeded = selectInt(bed.database.db(), "SELECT count(*) FROM domains");
    bed.actions().wipeDatabase();
    // Checked before the next query, since that one needs a working database again.
    EXPECT_FALSE(std::filesystem::exists(bed.database.file()));
    EXPECT_TRUE(servers().empty());
    EXPECT_EQ(selectInt(bed.database.db(), "SELECT count(*) FROM domains"), seeded);
}

TEST_F(DebugOverlayActionsTest, KillsOnlyTheListenerOfThePort) {
    auto listening = std::make_shared<ListeningOwner>(4242);
    bed.container.overrideWithValue<PortOwnerFinder>(portOwnerFinderProvider, listening);
    auto actions = bed.actions();
    // The finder turns the port into a pid, and that pid alone goes to the killer.
    runTask(actions.killProcessOnPort(DebugOverlayActions::testTunnelPort));
    EXPECT_EQ(listening->ports, std::vector<quint16>{10810});
    EXPECT_EQ(bed.killer->ended, std::vector<qint64>{4242});

    // A second bed brings a killer with an empty record. Without a listener the entry must finish
    // quietly and end nothing.
    DeveloperTestBed idle;
    idle.container.overrideWithValue<PortOwnerFinder>(
        portOwnerFinderProvider, std::make_shared<ListeningOwner>(std::nullopt));
    auto idleActions = idle.actions();
    runTask(idleActions.killProcessOnPort(DebugOverlayActions::testTunnelPort));
    EXPECT_TRUE(idle.killer->ended.empty());
}

TEST_F(DebugOverlayActionsTest, TestTunnelTakesItsServerFromTheDeveloperFile) {
    auto actions = bed.actions();
    // With no tunnel file the start fails before it reaches the channel, so no call is recorded.
    EXPECT_THROW(runTask(actions.startTestTunnel()), StateError);
    EXPECT_TRUE(bed.channel->calls().empty());

    bed.writeTunnelFile(R"({"server": "203.0.113.5", "user": "tester", "password": "p4ss",
        "hostsDomain": "api.example.test", "hostsTarget": "edge.example.test",
        "dnsServer": "192.0.2.53"})");
    bed.channel->setAnswer("startV2rayVpn", QStringLiteral("started"));
    EXPECT_EQ(runTask(actions.startTestTunnel()), "V2rayVpn started.");
    const auto calls = bed.channel->callsOf("startV2rayVpn");
    ASSERT_EQ(calls.size(), 1u);
    // The argument serverIp does not carry the address from the file; that one travels inside the
    // config, checked below.
    EXPECT_EQ(calls[0].arguments.at("serverIp"), "10815");
    EXPECT_EQ(calls[0].arguments.at("socksPort"), "10816");
    const Json config = StrictJson::parseObject(calls[0].arguments.at("config"));
    EXPECT_EQ(config["inbounds"][0]["listen"], "127.0.0.1");
    // The same port as testTunnelPort, so killing by that port aims at the first inbound of this
    // tunnel.
    EXPECT_EQ(config["inbounds"][0]["port"], 10810);
    EXPECT_EQ(config["inbounds"][1]["port"], 10811);
    const Json& ssh = config["outbounds"][0]["settings"];
    EXPECT_EQ(ssh["address"], "203.0.113.5");
    EXPECT_EQ(ssh["user"], "tester");
    EXPECT_EQ(ssh["password"], "p4ss");
    EXPECT_EQ(config["dns"]["hosts"]["api.example.test"], "edge.example.test");
    EXPECT_EQ(config["routing"]["rules"][0]["ip"][0], "192.0.2.53");

    // The channel's answer goes between "V2rayVpn " and the full stop. No answer was set for
    // stopping, so nothing stands there.
    EXPECT_EQ(runTask(actions.stopTestTunnel()), "V2rayVpn .");
    EXPECT_EQ(bed.channel->callsOf("stopV2rayVpn").size(), 1u);

    // A file that exists but lacks the other entries is a FormatError, unlike the StateError for
    // no file at all.
    bed.writeTunnelFile(R"({"server": "203.0.113.5"})");
    EXPECT_THROW(runTask(actions.startTestTunnel()), FormatError);
}

}  // namespace
