#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/text/base64.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/test_database.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/vpn_name.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/server_switch_announcer.h"
#include "feature/connection/user_server_alternatives.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "feature/start_button/start_button_notifier.h"
#include "geo_data_folder.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"
#include "platform/core_host/traffic_watch.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/linux/gnome_proxy_manager.h"
#include "shared_channel/core_access.h"
#include "shared_channel/web_socket_client.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/proxy_fetch.h"
#include "support/proxy_core/socks5_server.h"
#include "support/proxy_core/test_certificate.h"
#include "support/proxy_core/upstream_link.h"
#include "support/proxy_core/user_fetches.h"
#include "support/proxy_core/v2ray_core.h"
#include "support/recording_messenger.h"

// A stored VMess server on 127.0.0.1 is connected through the real core host and Debian's v2ray,
// with the desktop's proxy setting kept in a key file of a private configuration folder.

namespace {

const std::string userId = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";
// The traffic check of these tests: the user's timing, faster, with a time-out that a round of
// eight measurement cores meets on a busy machine.
constexpr TrafficWatch::Timing trafficTiming{
    .checkPeriod = 1000ms, .checkTimeout = 6000ms, .retryPause = 250ms};
// A loss, or a loss and a switch, takes seconds on a quiet machine; a busy one stretches every
// check and every core's start, so the waits for them are bounded only against a hang.
constexpr std::chrono::seconds lossAndSwitch{150};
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

// A second core on 127.0.0.1 that serves one inbound with the stream settings and sends everything
// out directly; for transports that listen on UDP only, nothing is waited for.
std::unique_ptr<ChildProcess> startServer(std::uint16_t port, const std::string& protocol,
                                          Json settings, Json stream) {
    const Json configuration{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds", Json::array({Json{{"listen", "127.0.0.1"},
                                       {"port", port},
                                       {"protocol", protocol},
                                       {"settings", std::move(settings)},
                                       {"streamSettings", std::move(stream)}}})},
        {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
    return V2RayCore::start(configuration.dump());
}

// A VMess server on 127.0.0.1 for the user id whose own side blocks what its clients ask of the
// loopback port `blocked`, as a server that filters a site.
std::unique_ptr<ChildProcess> startBlockingVmessServer(std::uint16_t port, std::uint16_t blocked) {
    const Json configuration{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         Json::array({Json{
             {"listen", "127.0.0.1"},
             {"port", port},
             {"protocol", "vmess"},
             {"settings", {{"clients", Json::array({Json{{"id", userId}, {"alterId", 0}}})}}}}})},
        {"outbounds", Json::array({Json{{"protocol", "freedom"}},
                                   Json{{"tag", "block"}, {"protocol", "blackhole"}}})},
        {"routing",
         {{"rules", Json::array({Json{{"type", "field"},
                                      {"port", std::to_string(blocked)},
                                      {"outboundTag", "block"}}})}}}};
    return V2RayCore::start(configuration.dump());
}

// The server a link describes, stored as the import stores it.
Vpn fromLink(const std::string& link, const std::string& id) {
    VpnConfig config = VpnConfig::parse(link);
    config.prepareOutbound();
    return Vpn{.ip = config.address(),
               .port = std::stoi(config.port()),
               .country = "de",
               .config = config.vpnSpecificationString(),
               .id = id,
               .protocol = config.protocol()};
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
        m_server = V2RayCore::startVmessServer(m_serverPort, userId);
        ASSERT_TRUE(waitUntilListening(m_serverPort)) << m_server->output().toStdString();

        const CoreAccess access = CoreAccess::generate();
        // The other servers of the list, as the application gives them to the core.
        auto alternatives =
            std::make_shared<UserServerAlternatives>(UserServerAlternatives::Dependencies{
                .servers =
                    [this] {
                        return m_database.db().vpnDao().watchActiveVpnsWithYourStatus().fetch();
                    },
                .settings = [this] { return settings(); },
                .countryRules = []() -> QCoro::Task<GeoCountryRules> { co_return {}; },
            });
        // The host as the platform makes it, with a quicker traffic check: the losses below are
        // seen in seconds instead of the user's quarter of a minute.
        m_channel = std::make_shared<CoreHost>(CoreHostOptions{
            .token = access.token,
            .coreProgram = CorePrograms::locate().core,
            .defaultMeasurementUrl = m_web.url(QStringLiteral("/")).toStdString(),
            .alternatives = std::move(alternatives),
            .trafficTiming = m_trafficTiming,
        });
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
            .reportStartFailure =
                [this](const std::string& reason) { m_startFailures.push_back(reason); },
            .checkSites = [this]() -> QCoro::Task<std::vector<std::string>> {
                co_return m_checkSites.value_or(
                    std::vector<std::string>{m_web.url(QStringLiteral("/")).toStdString()});
            },
            .appVersion = "test",
        });
    }

    void TearDown() override {
        m_notifier.reset();
        m_socket.reset();
        m_channel.reset();
    }

    static Vpn vmessServer(std::uint16_t port, const std::string& id, const std::string& country,
                           Json changes = Json::object()) {
        Json specification{
            {"protocol", "vmess"}, {"address", "127.0.0.1"}, {"port", std::to_string(port)},
            {"id", userId},        {"alterId", "0"},         {"network", "tcp"}};
        specification.update(changes);
        return Vpn{.ip = "127.0.0.1",
                   .port = port,
                   .country = country,
                   .config = specification.dump(),
                   .id = id,
                   .protocol = VPNProtocol::vmess};
    }

    Vpn storedServer() const { return vmessServer(m_serverPort, serverId, "de"); }

    SettingsState settings() const {
        const SettingsState plain =
            SettingsState().copyWith({.socksProxyPort = std::to_string(m_socksPort),
                                      .httpProxyPort = std::to_string(m_httpPort),
                                      .automaticallySwitchToAvailableVPN = m_autoSwitch,
                                      .mode = ConnectionMode::proxy});
        if (!m_withCredentials) {
            return plain;
        }
        return plain.copyWith({.authUsernamePassword = true,
                               .username = std::optional<std::string>("jane"),
                               .password = std::optional<std::string>("s3cret")});
    }

    bool connect(const Vpn& server) {
        EXPECT_TRUE(runTask(m_notifier->start(CurrentVpnState{.vpn = server}, settings()), 30s));
        // Generous: on a busy machine the core and its check's core start slowly.
        const bool up =
            runUntil([&] { return m_notifier->state().state == VpnState::started; }, 90s);
        if (!up) {
            ADD_FAILURE() << "core log: " << coreLog();
        }
        return up;
    }

    // What the window shows as the current server, following the host's switches.
    std::unique_ptr<CurrentVpnNotifier> currentServer() {
        return std::make_unique<CurrentVpnNotifier>(CurrentVpnNotifier::Dependencies{
            .preferences = m_preferences,
            .database = std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
            .lookUpAddress = [](std::string) -> QCoro::Task<std::optional<std::string>> {
                co_return std::nullopt;
            },
            .lookUpLocation = [](std::string) -> QCoro::Task<IpInfo> { co_return IpInfo{}; },
            .listenToVariables =
                [socket = m_socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .sharedStorage = nullptr,
        });
    }

    // The announcer of the window over the host's reports, telling `messenger`.
    std::unique_ptr<ServerSwitchAnnouncer> announcerFor(
        const std::shared_ptr<GlobalKey<Messenger>>& messenger) {
        const auto database = std::shared_ptr<Database>(&m_database.db(), [](Database*) {});
        return std::make_unique<ServerSwitchAnnouncer>(ServerSwitchAnnouncer::Dependencies{
            .listenToVariables =
                [socket = m_socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .findServer = [database](std::string id) -> QCoro::Task<std::optional<Vpn>> {
                auto reading = firstResult(database->vpnDao().watchVpn(std::move(id)));
                co_return co_await std::move(reading);
            },
            .messenger = messenger,
        });
    }

    // The window's message bar over the host's reports: what the announcer says while this lives
    // is recorded in `messenger`.
    struct WindowMessages {
        RecordingMessenger messenger;
        std::shared_ptr<GlobalKey<Messenger>> key = std::make_shared<GlobalKey<Messenger>>();
        std::unique_ptr<ServerSwitchAnnouncer> announcer;
        WindowMessages() = default;
        Q_DISABLE_COPY_MOVE(WindowMessages)
        ~WindowMessages() { key->detach(messenger); }
    };
    std::unique_ptr<WindowMessages> windowMessages() {
        auto window = std::make_unique<WindowMessages>();
        window->key->attach(window->messenger);
        window->announcer = announcerFor(window->key);
        return window;
    }

    // The id of the server the window names, "" when none.
    static std::string currentId(const CurrentVpnNotifier& current) {
        return current.state().vpn ? current.state().vpn->id.value_or("") : std::string();
    }

    std::string coreLog() const {
        QFile log(m_hostFolder.filePath(QStringLiteral("core.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }
    bool connect() { return connect(storedServer()); }

    // A key as programs read it: one the user never set reads as GNOME's default.
    std::string desktopValue(const char* group, const char* key, const char* fallback) const {
        const std::string value = m_desktop.value(group, key);
        return value.empty() ? fallback : value;
    }
    std::string proxyMode() const { return desktopValue("system/proxy", "mode", "'none'"); }

    static constexpr const char* serverId = "vmess-server";
    TrafficWatch::Timing m_trafficTiming = trafficTiming;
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
    std::vector<std::string> m_startFailures;
    bool m_autoSwitch = false;
    // The check sites of the connection; none: the page server's root.
    std::optional<std::vector<std::string>> m_checkSites;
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
    // The connection's core and the quiet one of its traffic check.
    const auto cores = hostCores(m_hostFolder.path());
    ASSERT_EQ(cores.size(), 2u);
    ASSERT_EQ(proxyMode(), "'manual'");

    for (const pid_t core : cores) {
        ::kill(core, SIGKILL);
    }
    EXPECT_TRUE(runUntil([&] { return m_notifier->state().state == VpnState::stopped; },
                         2 * VpnConnectorNotifier::pollInterval + 1s));
    EXPECT_TRUE(m_notifier->state().connectionLost);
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
    EXPECT_EQ(desktopValue("system/proxy/http", "use-authentication", "false"), "false");
    EXPECT_EQ(desktopValue("system/proxy/http", "authentication-password", "''"), "''");
}

TEST_F(ConnectionThroughCoreTest, AServerThatDiesIsSeenLostAndPassesAgainWhenItIsBack) {
    ASSERT_TRUE(connect()) << m_notifier->state().toString();
    ASSERT_FALSE(m_notifier->state().connectionLost);

    m_server.reset();
    ASSERT_TRUE(runUntil([&] { return m_notifier->state().connectionLost; }, lossAndSwitch))
        << m_notifier->state().toString() << "\n"
        << coreLog();
    EXPECT_EQ(m_notifier->state().state, VpnState::lost);
    EXPECT_FALSE(m_status->state().isConnected);
    // The core runs on and keeps checking; the desktop keeps pointing at it, so nothing goes out
    // around the server.
    EXPECT_EQ(proxyMode(), "'manual'");
    EXPECT_EQ(hostCores(m_hostFolder.path()).size(), 2u);

    // The server comes back on its port: traffic passes again without a new start.
    m_server = V2RayCore::startVmessServer(m_serverPort, userId);
    ASSERT_TRUE(waitUntilListening(m_serverPort)) << m_server->output().toStdString();
    EXPECT_TRUE(
        runUntil([&] { return m_notifier->state().state == VpnState::started; }, lossAndSwitch))
        << coreLog();
    EXPECT_FALSE(m_notifier->state().connectionLost);
    EXPECT_EQ(proxyMode(), "'manual'");
}

// A server that carries the user's traffic while no check site can be reached through it (they
// are refused behind it) stays connected, with the desktop pointed at it, through as many checks
// as a minute of the user's timing holds.
TEST_F(ConnectionThroughCoreTest, AWorkingServerWhoseCheckSitesFailStaysConnected) {
    m_autoSwitch = true;
    const std::uint16_t deadA = freeLoopbackPort();
    const std::uint16_t deadB = freeLoopbackPort();
    m_checkSites = std::vector<std::string>{"http://127.0.0.1:" + std::to_string(deadA) + "/",
                                            "http://localhost:" + std::to_string(deadB) + "/"};
    ASSERT_TRUE(connect()) << m_notifier->state().toString();
    ASSERT_EQ(proxyMode(), "'manual'");
    const auto userChecks = 60s / TrafficWatch::Timing{}.checkPeriod;
    const auto span = userChecks * trafficTiming.checkPeriod + trafficTiming.detectionBound();
    // Counted in turns of at least 200 ms each, so a busy machine only makes the span longer.
    const auto turns = std::chrono::milliseconds(span) / 200ms;
    for (std::int64_t turn = 0; turn < turns; ++turn) {
        ASSERT_EQ(m_notifier->state().state, VpnState::started)
            << "at turn " << turn << ": " << coreLog();
        ASSERT_EQ(proxyMode(), "'manual'");
        runFor(200ms);
    }
    const int port = std::stoi(m_desktop.value("system/proxy/http", "port"));
    const FetchResult fetched =
        fetchThroughProxy(m_web.url(QStringLiteral("/still")).toStdString(),
                          QNetworkProxy::HttpProxy, static_cast<std::uint16_t>(port));
    ASSERT_TRUE(fetched.ok) << fetched.error;
    EXPECT_EQ(m_preferences->getCurrentVpnId(), std::optional<std::string>(serverId));
}

// The check of these tests with the user's pause before a second check: the user's first fetches,
// made from the moment the local proxy takes them, come back before a start's two checks are over.
class ConnectionCarriedTrafficTest : public ConnectionThroughCoreTest {
protected:
    ConnectionCarriedTrafficTest() {
        m_trafficTiming.retryPause = TrafficWatch::Timing{}.retryPause;
    }
};

// A server whose own side blocks the check site, which answers without it, carries the user's
// fetches: the connection reads Connected while they pass and for 15 s after the last, with the
// desktop pointed at it, no switch to the live server beside it and nothing said against it.
TEST_F(ConnectionCarriedTrafficTest, AServerThatBlocksTheCheckSiteStaysConnectedWhileItCarries) {
    const auto told = windowMessages();
    RecordingMessenger& messenger = told->messenger;
    m_autoSwitch = true;
    FakeHttpServer checkSite;
    checkSite.setDefaultReply(FakeHttpServer::Reply::text(204, {}));
    m_checkSites =
        std::vector<std::string>{checkSite.url(QStringLiteral("/generate_204")).toStdString()};
    const std::uint16_t blockingPort = freeLoopbackPort();
    const auto blocking = startBlockingVmessServer(blockingPort, checkSite.port());
    ASSERT_TRUE(waitUntilListening(blockingPort)) << blocking->output().toStdString();
    const std::uint16_t livePort = freeLoopbackPort();
    auto live = V2RayCore::startVmessServer(livePort, userId);
    ASSERT_TRUE(waitUntilListening(livePort)) << live->output().toStdString();
    m_database.db().vpnDao().upsert(vmessServer(livePort, "vmess-live", "fr"));
    const Vpn filtering = vmessServer(blockingPort, serverId, "de");
    m_database.db().vpnDao().upsert(filtering);
    const std::string address = m_web.url(QStringLiteral("/page")).toStdString();
    const auto fetched = [&] {
        return fetchThroughProxy(address, QNetworkProxy::HttpProxy, m_httpPort);
    };

    EXPECT_TRUE(runTask(m_notifier->start(CurrentVpnState{.vpn = filtering}, settings()), 30s));
    ASSERT_TRUE(waitUntilListening(m_httpPort));
    const FetchResult first = fetched();
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(runUntil([&] { return m_notifier->state().state == VpnState::started; }, 90s))
        << m_notifier->state().toString() << "\n"
        << coreLog();
    for (int number = 0; number < 10; ++number) {
        const FetchResult next = fetched();
        ASSERT_TRUE(next.ok) << "fetch " << number << ": " << next.error;
        ASSERT_EQ(m_notifier->state().state, VpnState::started) << "after fetch " << number;
        runFor(500ms);
    }
    // Turns of at least 200 ms each, so a busy machine only makes the span longer.
    for (int turn = 0; turn < 15s / 200ms; ++turn) {
        ASSERT_EQ(m_notifier->state().state, VpnState::started)
            << "at turn " << turn << ": " << coreLog();
        ASSERT_EQ(proxyMode(), "'manual'");
        runFor(200ms);
    }
    EXPECT_EQ(m_preferences->getCurrentVpnId(), std::optional<std::string>(serverId));
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_FALSE(m_notifier->state().connectionLost);
    const FetchResult last = fetched();
    EXPECT_TRUE(last.ok) << last.error;
    runTask(m_notifier->stop(), 20s);
}

// A server whose upstream link starts to lose every packet after it carried the user's fetches
// (the server itself still takes connections and greets): while the user keeps fetching, the
// connection moves to the live server beside it, and the window names both, the one left and why.
TEST_F(ConnectionCarriedTrafficTest, AServerThatStopsCarryingIsLeftForALiveOneAndBothAreNamed) {
    const auto told = windowMessages();
    RecordingMessenger& messenger = told->messenger;
    const auto followed = currentServer();
    const auto current = [&] { return currentId(*followed); };
    m_autoSwitch = true;
    const Socks5Server upstream;
    UpstreamLink link(upstream.port());
    const std::uint16_t behindPort = freeLoopbackPort();
    const Json behindLink{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         Json::array({Json{
             {"listen", "127.0.0.1"},
             {"port", behindPort},
             {"protocol", "vmess"},
             {"settings", {{"clients", Json::array({Json{{"id", userId}, {"alterId", 0}}})}}}}})},
        {"outbounds",
         Json::array({Json{{"protocol", "socks"},
                           {"settings",
                            {{"servers", Json::array({Json{{"address", "127.0.0.1"},
                                                           {"port", link.port()}}})}}}}})}};
    const auto behind = V2RayCore::start(behindLink.dump());
    ASSERT_TRUE(waitUntilListening(behindPort)) << behind->output().toStdString();
    Vpn failing = vmessServer(behindPort, serverId, "de");
    failing.remark = "Upstream";
    m_database.db().vpnDao().upsert(failing);
    const std::uint16_t livePort = freeLoopbackPort();
    auto live = V2RayCore::startVmessServer(livePort, userId);
    ASSERT_TRUE(waitUntilListening(livePort)) << live->output().toStdString();
    Vpn liveServer = vmessServer(livePort, "vmess-live", "fr");
    liveServer.remark = "Live";
    m_database.db().vpnDao().upsert(liveServer);
    const std::string address = m_web.url(QStringLiteral("/page")).toStdString();

    ASSERT_TRUE(connect(failing));
    for (int number = 0; number < 3; ++number) {
        const FetchResult fetched =
            fetchThroughProxy(address, QNetworkProxy::HttpProxy, m_httpPort);
        ASSERT_TRUE(fetched.ok) << "fetch " << number << ": " << fetched.error;
    }
    ASSERT_EQ(current(), serverId);
    link.setState(UpstreamLink::State::dropping);
    {
        const UserFetches user(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_httpPort),
            QUrl(QString::fromStdString(address)), 1s);
        ASSERT_TRUE(runUntil(
            [&] {
                return current() == *liveServer.id &&
                       m_notifier->state().state == VpnState::started && !messenger.shown.empty();
            },
            lossAndSwitch))
            << m_notifier->state().toString() << "\n"
            << coreLog();
    }
    EXPECT_EQ(messenger.shown,
              std::vector<QString>{QStringLiteral(
                  "Server Upstream takes the connection but carries nothing: its user id or "
                  "password may be wrong, or its account expired. Now connected through Live.")});
    EXPECT_EQ(m_preferences->getCurrentVpnId(), liveServer.id);
    // The new core opens its HTTP inbound a moment after the SOCKS one that the switch waits for.
    ASSERT_TRUE(waitUntilListening(m_httpPort, 5s));
    const FetchResult after = fetchThroughProxy(address, QNetworkProxy::HttpProxy, m_httpPort);
    EXPECT_TRUE(after.ok) << after.error;
    runTask(m_notifier->stop(), 20s);
}

// A press of the start button while the connection is lost ends it: the core stops, and the
// desktop's own proxy setting comes back.
TEST_F(ConnectionThroughCoreTest, APressWhileLostEndsTheCoreAndGivesTheDesktopItsProxyBack) {
    const QString root = QStringLiteral("org.gnome.system.proxy");
    ASSERT_TRUE(DesktopKeyfile::set(root, QStringLiteral("mode"), QStringLiteral("'auto'")));
    ASSERT_TRUE(DesktopKeyfile::set(root, QStringLiteral("autoconfig-url"),
                                    QStringLiteral("'http://127.0.0.1:9/proxy.pac'")));
    StateController<CurrentVpnState> current(CurrentVpnState{
        .vpn = storedServer(), .selectedDateTime = DateTime::fromClock(Clock::system().now())});
    auto visible = std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    StartButtonNotifier button(StartButtonNotifier::Dependencies{
        .current = &current,
        .connector = m_notifier.get(),
        .visible = visible,
        .hasRightsForTheMode = []() -> QCoro::Task<bool> { co_return true; },
        .askForProxyMode = [](QObject*) -> QCoro::Task<bool> { co_return false; },
        .switchToProxyMode = []() -> QCoro::Task<void> { co_return; },
        .initializeAdsIfNeeded = []() -> QCoro::Task<void> { co_return; },
        .offerAd = [] {},
        .findFastest = [](std::optional<StartButtonNotifier::Choice> known)
            -> QCoro::Task<std::optional<StartButtonNotifier::Choice>> { co_return known; },
        .makeCurrent = [](const StartButtonNotifier::Choice&) {},
        .pushFailedConnection = []() -> QCoro::Task<void> { co_return; },
        .setNotificationContent = [](const Vpn&) -> QCoro::Task<void> { co_return; },
        .startVpn =
            [this](const CurrentVpnState& state) { return m_notifier->start(state, settings()); },
        .stopVpn = [this] { return m_notifier->stop(); },
        .searchRunsForStart = [] { return false; },
        .stopSearch = [] {},
        .clientId = "client",
        .clock = &Clock::system(),
    });
    const auto press = [&] { runTask(button.trigger(nullptr, [] {}), 30s); };
    press();
    ASSERT_TRUE(
        runUntil([&] { return visible->state().status == StartButtonStatus::connected; }, 20s))
        << coreLog();
    ASSERT_EQ(proxyMode(), "'manual'");

    m_server.reset();
    ASSERT_TRUE(
        runUntil([&] { return m_notifier->state().state == VpnState::lost; }, lossAndSwitch))
        << coreLog();
    EXPECT_EQ(visible->state().status, StartButtonStatus::connecting);
    EXPECT_EQ(proxyMode(), "'manual'");

    press();
    EXPECT_TRUE(runUntil(
        [&] {
            return m_notifier->state().state == VpnState::stopped &&
                   visible->state().status == StartButtonStatus::idle;
        },
        20s));
    EXPECT_TRUE(runUntil([&] { return hostCores(m_hostFolder.path()).empty(); }, 5s));
    EXPECT_EQ(DesktopKeyfile::get(root, QStringLiteral("mode")), "'auto'");
    EXPECT_EQ(DesktopKeyfile::get(root, QStringLiteral("autoconfig-url")),
              "'http://127.0.0.1:9/proxy.pac'");
    // Nothing started again.
    runFor(VpnConnectorNotifier::pollInterval);
    EXPECT_TRUE(hostCores(m_hostFolder.path()).empty());
}

TEST_F(ConnectionThroughCoreTest, WithAutomaticSwitchingALostConnectionMovesToALiveServer) {
    m_autoSwitch = true;
    const std::uint16_t secondPort = freeLoopbackPort();
    auto second = V2RayCore::startVmessServer(secondPort, userId);
    ASSERT_TRUE(waitUntilListening(secondPort)) << second->output().toStdString();
    const Vpn secondServer = vmessServer(secondPort, "vmess-second", "fr");
    m_database.db().vpnDao().upsert(secondServer);
    // What the window shows as the current server.
    const auto currentNotifier = currentServer();
    CurrentVpnNotifier& current = *currentNotifier;
    ASSERT_TRUE(runUntil([&] { return current.state().vpn.has_value(); }, 5s));
    ASSERT_EQ(current.state().vpn->id, std::optional<std::string>(serverId));
    ASSERT_TRUE(connect()) << m_notifier->state().toString();

    m_server.reset();
    ASSERT_TRUE(runUntil(
        [&] {
            return current.state().vpn && current.state().vpn->id == secondServer.id &&
                   m_notifier->state().state == VpnState::started;
        },
        lossAndSwitch))
        << m_notifier->state().toString() << "\n"
        << coreLog();
    EXPECT_EQ(current.state().vpn->country, "fr");
    EXPECT_EQ(m_preferences->getCurrentVpnId(), secondServer.id);
    EXPECT_FALSE(m_notifier->state().connectionLost);

    // The only live server is the second: a page through the desktop's proxy came through it.
    ASSERT_TRUE(runUntil([&] { return proxyMode() == "'manual'"; }, 2s));
    const int systemProxyPort = std::stoi(m_desktop.value("system/proxy/http", "port"));
    // The new core opens its HTTP inbound a moment after the SOCKS one that the switch waits for.
    ASSERT_TRUE(waitUntilListening(static_cast<std::uint16_t>(systemProxyPort), 5s));
    const FetchResult fetched =
        fetchThroughProxy(m_web.url(QStringLiteral("/after-switch")).toStdString(),
                          QNetworkProxy::HttpProxy, static_cast<std::uint16_t>(systemProxyPort));
    ASSERT_TRUE(fetched.ok) << fetched.error;
    EXPECT_EQ(fetched.body, page.toStdString());
    second.reset();
}

// With 22 servers in the list and only the 20th alive, a lost connection ends up on it, and the
// window names the server that failed and the one now used.
TEST_F(ConnectionThroughCoreTest, ASwitchReachesTheOneLiveServerOfTwentyTwoAndSaysSo) {
    m_autoSwitch = true;
    const std::uint16_t livePort = freeLoopbackPort();
    auto live = V2RayCore::startVmessServer(livePort, userId);
    ASSERT_TRUE(waitUntilListening(livePort)) << live->output().toStdString();
    m_database.db().vpnDao().upsert(
        storedServer().copyWith({.remark = std::optional<std::string>("First")}));
    std::vector<std::uint16_t> deadPorts;
    for (int number = 2; number <= 22; ++number) {
        std::uint16_t port = livePort;
        if (number != 20) {
            deadPorts.push_back(freeLoopbackPort());
            port = deadPorts.back();
        }
        Vpn vpn = vmessServer(port, "server-" + std::to_string(number), "fr");
        vpn.remark = "Server " + std::to_string(number);
        m_database.db().vpnDao().upsert(vpn);
    }
    const auto currentNotifier = currentServer();
    CurrentVpnNotifier& current = *currentNotifier;
    const auto told = windowMessages();
    RecordingMessenger& messenger = told->messenger;
    ASSERT_TRUE(connect()) << m_notifier->state().toString();

    m_server.reset();
    // The loss, three rounds of eight, the new core's first check and the poll that sees it.
    ASSERT_TRUE(runUntil(
        [&] {
            return current.state().vpn && current.state().vpn->id == "server-20" &&
                   m_notifier->state().state == VpnState::started && !messenger.shown.empty();
        },
        lossAndSwitch))
        << m_notifier->state().toString() << "\n"
        << coreLog();
    EXPECT_EQ(VpnName::of(*current.state().vpn), "Server 20");
    EXPECT_EQ(messenger.shown,
              std::vector<QString>{
                  QStringLiteral("Server First did not answer. Now connected through Server 20.")});
}

TEST_F(ConnectionThroughCoreTest, WithoutAutomaticSwitchingALostConnectionStaysAndSaysSo) {
    const std::uint16_t secondPort = freeLoopbackPort();
    auto second = V2RayCore::startVmessServer(secondPort, userId);
    ASSERT_TRUE(waitUntilListening(secondPort)) << second->output().toStdString();
    m_database.db().vpnDao().upsert(vmessServer(secondPort, "vmess-second", "fr"));
    ASSERT_TRUE(connect()) << m_notifier->state().toString();

    m_server.reset();
    ASSERT_TRUE(runUntil([&] { return m_notifier->state().connectionLost; }, lossAndSwitch))
        << coreLog();
    // Long enough for a switch to have happened.
    runFor(trafficTiming.checkTimeout + 2 * VpnConnectorNotifier::pollInterval);
    EXPECT_TRUE(m_notifier->state().connectionLost);
    EXPECT_NE(m_notifier->state().state, VpnState::started);
    EXPECT_EQ(m_preferences->getCurrentVpnId(), std::optional<std::string>(serverId));
}

TEST_F(ConnectionThroughCoreTest, AServerOfATransportTheCoreLacksIsRefusedToTheUserByName) {
    const Vpn grpc =
        vmessServer(m_serverPort, "vmess-grpc", "de", {{"network", "grpc"}, {"path", "service"}});
    EXPECT_TRUE(runTask(m_notifier->start(CurrentVpnState{.vpn = grpc}, settings()), 30s));
    ASSERT_EQ(m_startFailures.size(), 1u);
    EXPECT_TRUE(m_startFailures[0].starts_with("This core does not support the gRPC transport"))
        << m_startFailures[0];
    EXPECT_TRUE(
        runUntil([&] { return m_notifier->state().state == VpnState::stopped; },
                 VpnConnectorNotifier::startGrace + 2 * VpnConnectorNotifier::pollInterval));
    EXPECT_NE(proxyMode(), "'manual'") << "the desktop proxy was set for a refused start";
}

TEST_F(ConnectionThroughCoreTest, LinksConnectAndCarryAPageAsTheyDescribeTheirServer) {
    const TestCertificate certificate("proxy.test");
    const Json tls{
        {"network", "tcp"},
        {"security", "tls"},
        {"tlsSettings",
         {{"certificates", Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                             {"keyFile", certificate.keyFile()}}})}}}};
    const Json kcpWithoutSeed{{"network", "kcp"},
                              {"kcpSettings", {{"header", {{"type", "none"}}}}}};
    const std::uint16_t tlsPort = freeLoopbackPort();
    const std::uint16_t kcpPort = freeLoopbackPort();
    const Json vmessBody{
        {"v", "2"},     {"ps", "kcp"}, {"add", "127.0.0.1"}, {"port", std::to_string(kcpPort)},
        {"id", userId}, {"aid", "0"},  {"net", "kcp"},       {"type", "none"}};
    const struct {
        const char* name;
        std::uint16_t port;
        std::string protocol;
        Json settings;
        Json stream;
        std::string link;
    } cases[] = {
        {"a self-signed TLS server the link marks insecure with 1",
         tlsPort,
         "vless",
         {{"clients", Json::array({Json{{"id", userId}}})}, {"decryption", "none"}},
         tls,
         "vless://" + userId + "@127.0.0.1:" + std::to_string(tlsPort) +
             "?encryption=none&security=tls&sni=proxy.test&type=tcp&allowInsecure=1#tls"},
        {"an mKCP server without a seed",
         kcpPort,
         "vmess",
         {{"clients", Json::array({Json{{"id", userId}, {"alterId", 0}}})}},
         kcpWithoutSeed,
         "vmess://" + Base64::encode(vmessBody.dump())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = startServer(c.port, c.protocol, c.settings, c.stream);
        const Vpn vpn = fromLink(c.link, "link-server");
        ASSERT_TRUE(connect(vpn)) << m_notifier->state().toString() << "\n"
                                  << server->output().toStdString();
        const std::string url = m_web.url(QStringLiteral("/through-link")).toStdString();
        const FetchResult fetched = fetchThroughProxy(url, QNetworkProxy::Socks5Proxy, m_socksPort);
        ASSERT_TRUE(fetched.ok) << fetched.error;
        EXPECT_EQ(fetched.body, page.toStdString());
        runTask(m_notifier->stop(), 20s);
    }
}

// Servers that fail for a reason the host can tell. A VMess server that refuses the user's id
// takes the connection and carries nothing while the check site answers without it: the
// connection is lost and moved to a server that carries, and the window says why the first was
// left. A TLS server whose certificate the connection does not trust, with switching off, is named
// with the way out.
TEST_F(ConnectionThroughCoreTest, ARefusingServerIsLeftAndTheWindowSaysWhy) {
    const auto told = windowMessages();
    RecordingMessenger& messenger = told->messenger;
    const auto followed = currentServer();
    const auto current = [&] { return currentId(*followed); };

    m_autoSwitch = true;
    const std::uint16_t livePort = freeLoopbackPort();
    auto live = V2RayCore::startVmessServer(livePort, userId);
    ASSERT_TRUE(waitUntilListening(livePort)) << live->output().toStdString();
    Vpn liveServer = vmessServer(livePort, "vmess-live", "fr");
    liveServer.remark = "Live";
    m_database.db().vpnDao().upsert(liveServer);
    Vpn wrongId =
        vmessServer(m_serverPort, serverId, "de", {{"id", "0f6d3b2a-51c4-4e8b-9d27-6a1c0e5f4b93"}});
    wrongId.remark = "Expired";
    m_database.db().vpnDao().upsert(wrongId);
    EXPECT_TRUE(runTask(m_notifier->start(CurrentVpnState{.vpn = wrongId}, settings()), 30s));
    ASSERT_TRUE(runUntil(
        [&] {
            return current() == *liveServer.id && m_notifier->state().state == VpnState::started &&
                   !messenger.shown.empty();
        },
        lossAndSwitch))
        << m_notifier->state().toString() << "\n"
        << coreLog();
    EXPECT_EQ(messenger.shown,
              std::vector<QString>{QStringLiteral(
                  "Server Expired takes the connection but carries nothing: its user id or "
                  "password may be wrong, or its account expired. Now connected through Live.")});
    runTask(m_notifier->stop(), 20s);

    m_autoSwitch = false;
    messenger.shown.clear();
    const TestCertificate certificate("proxy.test");
    const std::uint16_t tlsPort = freeLoopbackPort();
    const auto tlsServer = startServer(
        tlsPort, "vless",
        {{"clients", Json::array({Json{{"id", userId}}})}, {"decryption", "none"}},
        {{"network", "tcp"},
         {"security", "tls"},
         {"tlsSettings",
          {{"certificates", Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                              {"keyFile", certificate.keyFile()}}})}}}});
    ASSERT_TRUE(waitUntilListening(tlsPort)) << tlsServer->output().toStdString();
    Vpn strict = fromLink("vless://" + userId + "@127.0.0.1:" + std::to_string(tlsPort) +
                              "?encryption=none&security=tls&sni=proxy.test&type=tcp#vless-strict",
                          "vless-strict");
    strict.remark = "vless-strict";
    m_database.db().vpnDao().upsert(strict);
    EXPECT_TRUE(runTask(m_notifier->start(CurrentVpnState{.vpn = strict}, settings()), 30s));
    ASSERT_TRUE(
        runUntil([&] { return !messenger.shown.empty() && m_notifier->state().connectionLost; },
                 lossAndSwitch))
        << coreLog();
    EXPECT_EQ(messenger.shown,
              std::vector<QString>{QStringLiteral(
                  "The certificate of server vless-strict is not trusted. To connect anyway, turn "
                  "on \"Allow Insecure\" in Settings or when editing the server, or have the "
                  "server's certificate fixed.")});
}

}  // namespace
