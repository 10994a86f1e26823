#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "platform/platform_factory.h"
#include "shared_channel/core_access.h"
#include "shared_channel/web_socket_client.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/socks5_server.h"

#include "speed_tester_test_bed.h"

// The search through the real core host and Debian's v2ray: a live SOCKS server on 127.0.0.1, a
// port where nobody listens, and a REALITY server, which this core would carry unencrypted and
// the host therefore refuses. The check site is a local web server.

namespace {

using namespace std::chrono_literals;

const std::string uuid = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";

class SearchThroughCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web.setDefaultReply(FakeHttpServer::Reply::text(200, "checked"));
        for (const char* name : {"geoip.dat", "geosite.dat"}) {
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(SKARNELIO_GEO_DATA_DIR "/") + QLatin1String(name),
                            QDir(m_hostFolder.path()).filePath(QLatin1String(name))));
        }
        const CoreAccess access = CoreAccess::generate();
        m_channel =
            PlatformFactory::createVpnChannel(access, m_web.url(QStringLiteral("/")).toStdString());
        const std::uint16_t socketPort = freeLoopbackPort();
        runTask(
            m_channel->invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                                 {"directory", m_hostFolder.path().toStdString()},
                                                 {"environment", "production"}}));
        m_socket =
            std::make_shared<WebSocketClient>(access.clientAddress(socketPort), Clock::system());
        m_socket->open();
        ASSERT_TRUE(runUntil([&] {
            return m_socket->connectionState() == WebSocketClient::ConnectionState::connected;
        }));

        m_bed.replaceCheckSites({m_web.url(QStringLiteral("/check")).toStdString()});
        m_bed.settings =
            m_bed.settings.copyWith({.httpGetTimeout = 8, .httpSiteCheckerTimeout = 8});
        m_bed.database().subscriptionDao().upsert(m_subscription);
        m_bed.database().vpnDao().upsert(server("live", "socks", m_socks.port()));
        m_bed.database().vpnDao().upsert(server("dead", "socks", freeLoopbackPort()));
        m_bed.database().vpnDao().upsert(server("reality", "vless", m_socks.port()));

        auto dependencies = m_bed.dependencies();
        dependencies.channel = m_channel;
        dependencies.listenToResponseCommand =
            [socket = m_socket](std::function<void(const ResponseCommand&)> listener) {
                return socket->listenToResponseCommand(std::move(listener));
            };
        dependencies.connectTcp = nullptr;
        dependencies.clock = &Clock::system();
        m_notifier = std::make_shared<SpeedTesterNotifier>(std::move(dependencies));
    }

    void TearDown() override {
        m_notifier.reset();
        m_socket.reset();
        m_channel.reset();
    }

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
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    SpeedTesterTestBed m_bed;
    QTemporaryDir m_hostFolder;
    FakeHttpServer m_web;
    Socks5Server m_socks;
    const Model::Subscription m_subscription{.url = "https://list.example/",
                                             .id = std::string("sub")};
    std::shared_ptr<VpnChannel> m_channel;
    std::shared_ptr<WebSocketClient> m_socket;
    std::shared_ptr<SpeedTesterNotifier> m_notifier;
};

TEST_F(SearchThroughCoreTest, TheLiveServerIsChosenAndTheFailuresAreRecorded) {
    const auto chosen = runTask(m_notifier->getFastestVPN(std::nullopt, false), 60s);
    ASSERT_TRUE(chosen) << m_notifier->state().toString();
    EXPECT_EQ(chosen->vpn.id, "live");
    EXPECT_GT(chosen->status->yourSpeed.value_or(0), 0);

    const auto dead = m_bed.testRowOf("dead");
    ASSERT_TRUE(dead);
    EXPECT_FALSE(dead->telnet);
    EXPECT_EQ(dead->error, "Telnet: 127.0.0.1 - -1 ms");
    ASSERT_TRUE(m_bed.statusOf("dead"));
    EXPECT_FALSE(m_bed.statusOf("dead")->yourSpeed);

    // The REALITY server reached the host as such: its configuration builds and names it, and it
    // was refused there, not here.
    VpnConfig config = VpnConfig::fromJson(server("reality", "vless", m_socks.port()).config);
    config.prepare(m_bed.settings, GeoCountryRules{});
    config.initializeConfig();
    EXPECT_NE(config.configString().find("\"reality\""), std::string::npos);
    const auto reality = m_bed.testRowOf("reality");
    ASSERT_TRUE(reality);
    EXPECT_TRUE(reality->telnet);
    EXPECT_FALSE(reality->siteChecker);
    EXPECT_FALSE(m_bed.statusOf("reality")->yourSpeed);
    EXPECT_FALSE(m_notifier->state().started);
}

TEST_F(SearchThroughCoreTest, SortingDeletesTheDeadServerButKeepsTheRefusedOne) {
    runTask(m_notifier->sortYourServersBySpeed("me", m_subscription), 60s);
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"live", "reality"}));
    EXPECT_GT(m_bed.statusOf("live")->yourSpeed.value_or(0), 0);
    EXPECT_FALSE(m_bed.statusOf("reality")->yourSpeed);
    EXPECT_EQ(m_notifier->state().yourVPNClicked, std::optional(false));
}

}  // namespace
