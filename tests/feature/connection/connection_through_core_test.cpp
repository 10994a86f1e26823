#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/test_database.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/linux/gnome_proxy_manager.h"
#include "platform/platform_factory.h"
#include "shared_channel/core_access.h"
#include "shared_channel/web_socket_client.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/proxy_fetch.h"
#include "support/proxy_core/v2ray_core.h"

// A stored VMess server on 127.0.0.1 is connected through the real core host and Debian's v2ray,
// with the desktop's proxy setting kept in a key file of a private configuration folder.

namespace {

const std::string userId = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";
const QByteArray page = "a page through the system proxy";

// The cores this process runs for the host: the children whose asset folder is the host's.
std::vector<pid_t> hostCores(const QString& directory) {
    std::vector<pid_t> found;
    const QByteArray marker = "V2RAY_LOCATION_ASSET=" + directory.toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (comm) state ppid …"; the command may hold blanks, so read after its ")".
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest[1].toInt() != getpid()) {
            continue;
        }
        if (environ.readAll().split('\0').contains(marker)) {
            found.push_back(pid);
        }
    }
    return found;
}

class ConnectionThroughCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web.setDefaultReply(FakeHttpServer::Reply::text(200, page));
        for (const char* name : {"geoip.dat", "geosite.dat"}) {
            QFile::copy(QStringLiteral(SKARNELIO_GEO_DATA_DIR "/") + QLatin1String(name),
                        m_hostFolder.filePath(QLatin1String(name)));
        }

        m_serverPort = freeLoopbackPort();
        const Json server{
            {"log", {{"loglevel", "warning"}}},
            {"inbounds",
             Json::array(
                 {Json{{"listen", "127.0.0.1"},
                       {"port", m_serverPort},
                       {"protocol", "vmess"},
                       {"settings",
                        {{"clients", Json::array({Json{{"id", userId}, {"alterId", 0}}})}}}}})},
            {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
        m_server = V2RayCore::start(server.dump());
        ASSERT_TRUE(waitUntilListening(m_serverPort)) << m_server->output().toStdString();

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

        m_database.db().vpnDao().upsert(storedServer());
        m_preferences->setCurrentVpnId(serverId);
        m_notifier = std::make_unique<VpnConnectorNotifier>(VpnConnectorNotifier::Dependencies{
            .channel = m_channel,
            .preferences = m_preferences,
            .connectionStatus = m_status,
            .geoData = std::make_shared<GeoDatRepository>(
                std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
                [this] { return m_hostFolder.path().toStdString(); }),
            .systemProxy = std::make_shared<GnomeProxyManager>(m_preferences),
            .sendVariable = [socket =
                                 m_socket](const Json& variable) { socket->sendMessage(variable); },
            .listenToStatistic =
                [socket = m_socket](std::function<void(const Statistic&)> listener) {
                    return socket->listenToStatistic(std::move(listener));
                },
            .trackEvent = [this](Json event) { m_events.push_back(std::move(event)); },
            .appVersion = "test",
        });
    }

    void TearDown() override {
        m_notifier.reset();
        m_socket.reset();
        m_channel.reset();
    }

    Vpn storedServer() const {
        const Json specification{
            {"protocol", "vmess"}, {"address", "127.0.0.1"}, {"port", std::to_string(m_serverPort)},
            {"id", userId},        {"alterId", "0"},         {"network", "tcp"}};
        return Vpn{.ip = "127.0.0.1",
                   .port = m_serverPort,
                   .country = "de",
                   .config = specification.dump(),
                   .id = std::string(serverId),
                   .protocol = VPNProtocol::vmess};
    }

    SettingsState settings() const {
        const SettingsState plain =
            SettingsState().copyWith({.socksProxyPort = std::to_string(m_socksPort),
                                      .httpProxyPort = std::to_string(m_httpPort),
                                      .mode = ConnectionMode::proxy});
        if (!m_withCredentials) {
            return plain;
        }
        return plain.copyWith({.authUsernamePassword = true,
                               .username = std::optional<std::string>("jane"),
                               .password = std::optional<std::string>("s3cret")});
    }

    bool connect() {
        EXPECT_TRUE(
            runTask(m_notifier->start(CurrentVpnState{.vpn = storedServer()}, settings()), 30s));
        return runUntil([&] { return m_notifier->state().state == VpnState::started; }, 20s);
    }

    std::string proxyMode() const { return m_desktop.value("system/proxy", "mode"); }

    static constexpr const char* serverId = "vmess-server";
    bool m_withCredentials = false;
    DesktopKeyfile m_desktop;
    QTemporaryDir m_hostFolder;
    FakeHttpServer m_web;
    std::uint16_t m_serverPort = 0;
    std::uint16_t m_socksPort = freeLoopbackPort();
    std::uint16_t m_httpPort = freeLoopbackPort();
    std::unique_ptr<ChildProcess> m_server;
    std::shared_ptr<VpnChannel> m_channel;
    std::shared_ptr<WebSocketClient> m_socket;
    TestDatabase m_database;
    QTemporaryDir m_preferencesFolder;
    std::shared_ptr<SharedPreferencesRepository> m_preferences =
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_preferencesFolder.path())),
            std::make_shared<FakeDataProtection>());
    std::shared_ptr<VpnConnectionStatusNotifier> m_status =
        std::make_shared<VpnConnectionStatusNotifier>();
    std::vector<Json> m_events;
    std::unique_ptr<VpnConnectorNotifier> m_notifier;
};

TEST_F(ConnectionThroughCoreTest, APageLoadsThroughTheSystemProxyUntilTheConnectionStops) {
    ASSERT_TRUE(connect()) << m_notifier->state().toString();
    EXPECT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_status->state(), (VPNConnectionStatus{true, static_cast<int>(m_socksPort)}));

    ASSERT_EQ(proxyMode(), "'manual'");
    EXPECT_EQ(m_desktop.value("system/proxy/http", "host"), "'127.0.0.1'");
    const int systemProxyPort = std::stoi(m_desktop.value("system/proxy/http", "port"));
    const std::string url = m_web.url(QStringLiteral("/index.html")).toStdString();
    const FetchResult fetched = fetchThroughProxy(url, QNetworkProxy::HttpProxy,
                                                  static_cast<std::uint16_t>(systemProxyPort));
    ASSERT_TRUE(fetched.ok) << fetched.error;
    EXPECT_EQ(fetched.body, page.toStdString());
    EXPECT_TRUE(runUntil(
        [&] { return m_notifier->state().downStreamSpeed && m_notifier->state().upStreamSpeed; },
        10s))
        << m_notifier->state().toString();

    runTask(m_notifier->stop(), 20s);
    EXPECT_EQ(m_notifier->state().state, VpnState::stopped);
    EXPECT_EQ(proxyMode(), "'none'");
    EXPECT_TRUE(runUntil([&] { return hostCores(m_hostFolder.path()).empty(); }, 5s));
}

TEST_F(ConnectionThroughCoreTest, ACoreThatDiesIsSeenStoppedWithinTwoPolls) {
    ASSERT_TRUE(connect()) << m_notifier->state().toString();
    const auto cores = hostCores(m_hostFolder.path());
    ASSERT_EQ(cores.size(), 1u);
    ASSERT_EQ(proxyMode(), "'manual'");

    ::kill(cores.front(), SIGKILL);
    EXPECT_TRUE(runUntil([&] { return m_notifier->state().state == VpnState::stopped; },
                         2 * VpnConnectorNotifier::pollInterval + 1s));
    EXPECT_TRUE(runUntil([&] { return proxyMode() == "'none'"; }, 2s));
    EXPECT_FALSE(m_status->state().isConnected);
}

// LAN sharing with a user name: the local proxy asks for it, and the desktop's HTTP proxy carries
// it, so that a program using the desktop's setting gets the page instead of a refusal.
TEST_F(ConnectionThroughCoreTest, WithCredentialsTheDesktopProxyCarriesThem) {
    m_withCredentials = true;
    ASSERT_TRUE(connect()) << m_notifier->state().toString();
    ASSERT_EQ(proxyMode(), "'manual'");
    EXPECT_EQ(m_desktop.value("system/proxy/http", "use-authentication"), "true");
    EXPECT_EQ(m_desktop.value("system/proxy/http", "authentication-user"), "'jane'");
    EXPECT_EQ(m_desktop.value("system/proxy/http", "authentication-password"), "'s3cret'");
    const auto port =
        static_cast<std::uint16_t>(std::stoi(m_desktop.value("system/proxy/http", "port")));
    const std::string url = m_web.url(QStringLiteral("/index.html")).toStdString();
    const FetchResult withThem = fetchThroughProxy(
        url, QNetworkProxy::HttpProxy, port, 10s, QStringLiteral("jane"), QStringLiteral("s3cret"));
    ASSERT_TRUE(withThem.ok) << withThem.error;
    EXPECT_EQ(withThem.body, page.toStdString());
    EXPECT_FALSE(fetchThroughProxy(url, QNetworkProxy::HttpProxy, port).ok);

    runTask(m_notifier->stop(), 20s);
    EXPECT_EQ(m_desktop.value("system/proxy/http", "use-authentication"), "false");
    EXPECT_EQ(m_desktop.value("system/proxy/http", "authentication-password"), "''");
}

}  // namespace
