/*
 * Runs the speed tester's search, its sorting and its single server test against a real core and
 * real local servers. The fixture stores three servers that differ in where they fail, and the
 * tests read the outcome from the chosen server, the stored test and status rows and the servers
 * left in the database. The UDP test starts a V2Ray server of its own for each transport. Ports
 * are picked at run time, so nothing here depends on a fixed one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/constants.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "support/event_loop.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/socks5_server.h"
#include "support/proxy_core/v2ray_core.h"

#include "real_core_measurements.h"
#include "speed_tester_test_bed.h"

// The search through the real core host and Debian's v2ray: a live SOCKS server on 127.0.0.1, a
// port where nobody listens, and a REALITY server, which this core would carry unencrypted and
// the host therefore refuses; and servers on QUIC and mKCP, which listen on UDP only. The check
// site is a local web server.

namespace {

using namespace std::chrono_literals;

// Shared by the VMess servers started below and the specifications that connect to them; the two
// sides have to agree on it.
const std::string uuid = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";

class SearchThroughCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bed.replaceCheckSites({m_core.checkSite()});
        m_bed.settings =
            m_bed.settings.copyWith({.httpGetTimeout = 8, .httpSiteCheckerTimeout = 8});
        // The subscription is stored before the servers, whose rows carry its id.
        m_bed.database().subscriptionDao().upsert(m_subscription);
        m_bed.database().vpnDao().upsert(server("live", "socks", m_socks.port()));
        m_bed.database().vpnDao().upsert(server("dead", "socks", freeLoopbackPort()));
        // Uses the SOCKS server's port on purpose: the TCP connect then succeeds, and whatever
        // stops this server must come after that step.
        m_bed.database().vpnDao().upsert(server("reality", "vless", m_socks.port()));
        m_notifier = std::make_shared<SpeedTesterNotifier>(m_core.wire(m_bed.dependencies()));
    }

    // Lets go of the notifier while the bed and the core host it was wired to are still alive.
    void TearDown() override { m_notifier.reset(); }

    // The address and port appear twice, in the row and in the specification, and must match: the
    // row's address shows up in the error texts, while the core's configuration is built from the
    // specification. In the specification the port is text, in the row a number.
    Vpn server(const std::string& id, const std::string& protocol, std::uint16_t port) const {
        Json specification{
            {"protocol", protocol}, {"address", "127.0.0.1"}, {"port", std::to_string(port)}};
        if (protocol == "vless") {
            specification.update({{"id", uuid},
                                  {"encryption", "none"},
                                  {"network", "tcp"},
                                  {"settingsSecurity", "reality"},
                                  {"serverName", "www.example.com"},
                                  {"publicKey", "cHVibGljLWtleQ"},
                                  {"shortId", "6ba85179e30d4fc2"}});
        }
        return Vpn{.ip = "127.0.0.1",
                   .port = port,
                   .country = "de",
                   .config = specification.dump(),
                   .id = id,
                   .owner = std::string("me"),
                   .subscription = m_subscription.id,
                   .protocol = protocol == "vless" ? VPNProtocol::vless : VPNProtocol::socks,
                   .isPublic = false};
    }

    std::vector<std::string> storedIds() {
        std::vector<std::string> ids;
        for (const auto& row : m_bed.database().vpnDao().watchYourVpnsWithStatus("me").fetch()) {
            ids.push_back(*row.vpn.id);
        }
        // Sorted so that comparisons do not depend on the order of the query.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    SpeedTesterTestBed m_bed;
    RealCoreMeasurements m_core;
    Socks5Server m_socks;
    const Model::Subscription m_subscription{.url = "https://list.example/",
                                             .id = std::string("sub")};
    std::shared_ptr<SpeedTesterNotifier> m_notifier;
};

TEST_F(SearchThroughCoreTest, TheLiveServerIsChosenAndTheFailuresAreRecorded) {
    const auto chosen = runTask(m_notifier->getFastestVPN(std::nullopt, false), 60s);
    ASSERT_TRUE(chosen) << m_notifier->state().toString();
    EXPECT_EQ(chosen->vpn.id, "live");
    // A missing figure becomes 0 and fails here, just as a delay of 0 would.
    EXPECT_GT(chosen->status->yourSpeed.value_or(0), 0);

    const auto dead = m_bed.testRowOf("dead");
    ASSERT_TRUE(dead);
    EXPECT_FALSE(dead->telnet);
    // The -1 is the result of a failed connect, written into the text as it is.
    EXPECT_EQ(dead->error, "Telnet: 127.0.0.1 - -1 ms");
    ASSERT_TRUE(m_bed.statusOf("dead"));
    EXPECT_FALSE(m_bed.statusOf("dead")->yourSpeed);

    // The REALITY server reached the host as such: its configuration builds and names it, and it
    // was refused there, not here.
    VpnConfig config = VpnConfig::fromJson(server("reality", "vless", m_socks.port()).config);
    // The steps go in this order: the settings are applied, the configuration is built, and then
    // its text is read.
    config.prepare(m_bed.settings, GeoCountryRules{});
    config.initializeConfig();
    EXPECT_NE(config.configString().find("\"reality\""), std::string::npos);
    const auto reality = m_bed.testRowOf("reality");
    ASSERT_TRUE(reality);
    // The pair places the failure: the connect to the SOCKS port passed, the check through the
    // core did not.
    EXPECT_TRUE(reality->telnet);
    EXPECT_FALSE(reality->siteChecker);
    EXPECT_FALSE(m_bed.statusOf("reality")->yourSpeed);
    EXPECT_FALSE(m_notifier->state().started);
}

TEST_F(SearchThroughCoreTest, SortingDeletesTheDeadServerButKeepsTheRefusedOne) {
    runTask(m_notifier->sortYourServersBySpeed("me", m_subscription), 60s);
    // The live server passed, so the run may delete what failed. The refused server has no delay
    // either, but it stays, because a refusal does not show that the server is dead.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"live", "reality"}));
    EXPECT_GT(m_bed.statusOf("live")->yourSpeed.value_or(0), 0);
    EXPECT_FALSE(m_bed.statusOf("reality")->yourSpeed);
    EXPECT_EQ(m_notifier->state().yourVPNClicked, std::optional(false));
}

// Servers whose transport listens on UDP only never take a TCP connection: the server test judges
// them by the delay measured through the core.
TEST_F(SearchThroughCoreTest, QuicAndMkcpServersPassTheServerTest) {
    // Each case describes one transport twice: nested stream settings for the server side and flat
    // specification keys for the client side. They must be changed together.
    const struct {
        const char* network;
        Json serverStream;
        Json specification;
    } cases[] = {
        {"quic",
         {{"network", "quic"},
          {"quicSettings", {{"security", "none"}, {"key", ""}, {"header", {{"type", "none"}}}}}},
         {{"network", "quic"}, {"host", "none"}, {"type", "none"}}},
        {"kcp",
         {{"network", "kcp"}, {"kcpSettings", {{"header", {{"type", "none"}}}}}},
         {{"network", "kcp"}, {"type", "none"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        const std::uint16_t port = freeLoopbackPort();
        const auto core = V2RayCore::startVmessServer(port, uuid, c.serverStream);
        // The wait looks for a bound UDP port, since a TCP probe would never succeed on these
        // servers. Measuring earlier could fail merely because the server is still starting.
        ASSERT_TRUE(waitUntilBoundUdp(port)) << core->output().toStdString();
        ASSERT_TRUE(core->isRunning()) << core->output().toStdString();

        Json specification{{"protocol", "vmess"},
                           {"address", "127.0.0.1"},
                           {"port", std::to_string(port)},
                           {"id", uuid},
                           {"alterId", "0"}};
        specification.update(c.specification);
        // The id becomes "udp-quic" or "udp-kcp", so the two cases leave separate test rows
        // behind.
        const Vpn vpn{.ip = "127.0.0.1",
                      .port = port,
                      .country = "de",
                      .config = specification.dump(),
                      .id = std::string("udp-") + c.network,
                      .protocol = VPNProtocol::vmess};
        m_bed.database().vpnDao().upsert(vpn);
        const std::int64_t delay =
            runTask(m_notifier->speedTest(vpn, 8, 8, Constants::connectionTestUrl().front()), 40s)
                .delay;
        EXPECT_GT(delay, 0) << core->output().toStdString();
        const auto row = m_bed.testRowOf(*vpn.id);
        ASSERT_TRUE(row);
        // Counts as passed although nothing accepts TCP on this port: the measured delay settles
        // this step too.
        EXPECT_TRUE(row->telnet);
        EXPECT_TRUE(row->siteChecker) << row->error.value_or("");
    }
}

}  // namespace
