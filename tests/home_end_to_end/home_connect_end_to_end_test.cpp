#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "base/async/completer.h"
#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/text/base64.h"
#include "bootstrap.h"
#include "build_settings.h"
#include "core/app/config.h"
#include "core/model/enum_names.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/system/custom_proxy_manager.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/vpn_name.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/app/ui/app.h"
#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/skarnelio_app.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/server_switch_announcer.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "feature/home/ui/home_drawer.h"
#include "feature/home/ui/home_screen.h"
#include "feature/home/ui/main_tab.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/settings_preferences.h"
#include "feature/start_button/start_button_picture.h"
#include "feature/start_button/start_button_state.h"
#include "feature/start_button/ui/start_button.h"
#include "geo_data_folder.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"
#include "platform/fake/fake_app_links.h"
#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_crash_reporter.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_device_identifier.h"
#include "platform/linux/standard_application_folders.h"
#include "platform/platform_factory.h"
#include "production_startup_services.h"
#include "startup.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/proxy_fetch.h"
#include "support/proxy_core/test_certificate.h"
#include "support/proxy_core/v2ray_core.h"
#include "support/test_paths.h"
#include "support/xvfb_server.h"
#include "view/components/admin_privilege_dialog.h"
#include "view/components/raised_button.h"
#include "view/router/router.h"
#include "view/snack_bar/snack_bar_host.h"

namespace {

using namespace std::chrono_literals;

const std::string userId = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";

// The tray as the manager drives it, without a desktop that shows one.
class RecordingTray final : public SystemTray {
public:
    bool isAvailable() const override { return false; }
    void setIcon(const QIcon&, const QString& shownToolTip) override {
        toolTip = shownToolTip;
        if (changed) {
            changed();
        }
    }
    void setMenu(const std::vector<TrayMenuItem>& items) override {
        menu = items;
        if (changed) {
            changed();
        }
    }
    void setClickHandler(ClickHandler) override {}
    QString connectLabel() const { return menu.empty() ? QString() : menu.front().label; }
    std::vector<TrayMenuItem> menu;
    QString toolTip;
    // Told of every change, as it is made.
    std::function<void()> changed;
};

// Where a test holds back the desktop's proxy: the next clearing waits until released.
class ProxyHold final {
public:
    void holdNextClearing() { m_armed = true; }
    bool holding() const { return m_holding; }
    void release() { m_release.complete(true); }

    // Waits when armed; gives nothing else.
    QCoro::Task<void> beforeClearing() {
        if (!m_armed) {
            co_return;
        }
        m_armed = false;
        m_holding = true;
        QCoro::Task<bool> released = m_release.future();
        co_await std::move(released);
        m_holding = false;
    }

private:
    bool m_armed = false;
    bool m_holding = false;
    Completer<bool> m_release;
};

// The desktop's own proxy setting as start-up makes it, with its clearing held back at a test's
// request. It is held by whatever runs a request, so it may outlive the run.
class HeldBackProxyManager final : public CustomProxyManager {
public:
    HeldBackProxyManager(std::unique_ptr<CustomProxyManager> desktop,
                         std::shared_ptr<ProxyHold> hold)
        : m_desktop(std::move(desktop)), m_hold(std::move(hold)) {}

    QCoro::Task<void> setAsSystemProxy(int port, std::optional<Credentials> credentials) override {
        return m_desktop->setAsSystemProxy(port, std::move(credentials));
    }
    QCoro::Task<void> cleanSystemProxy() override {
        const std::shared_ptr<ProxyHold> hold = m_hold;
        QCoro::Task<void> waiting = hold->beforeClearing();
        co_await std::move(waiting);
        QCoro::Task<void> clearing = m_desktop->cleanSystemProxy();
        co_await std::move(clearing);
    }
    bool keepsDesktopSettings() const override { return m_desktop->keepsDesktopSettings(); }

private:
    std::unique_ptr<CustomProxyManager> m_desktop;
    std::shared_ptr<ProxyHold> m_hold;
};

// The process ids of the proxy cores this test process runs.
std::set<int> coreProcesses() {
    std::set<int> found;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (comm) state ppid ..."
        const QByteArray line = stat.readAll();
        const auto open = line.indexOf('(');
        const auto close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (name == "v2ray" && rest.size() > 1 && rest[1] == self.toLatin1()) {
            found.insert(entry.toInt());
        }
    }
    return found;
}

QString vmessLink(std::uint16_t port, const std::string& id = userId) {
    const std::string json = R"({"v":"2","ps":"loopback","add":"127.0.0.1","port":")" +
                             std::to_string(port) + R"(","id":")" + id +
                             R"(","aid":"0","scy":"auto","net":"tcp","type":"none","tls":""})";
    return QStringLiteral("vmess://") + QString::fromStdString(Base64::encode(json));
}

// The whole application in a real window, as start-up makes it for the user, with an empty data
// folder, the real proxy core and GNOME's real proxy setting on a key file of the test's own; only
// what would reach outside this machine or the user's desktop (the tray, crash reports, the
// network medium) is a stand-in.
class HomeConnectEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The server the user connects through.
        m_serverPort = freeLoopbackPort();
        m_server = V2RayCore::startVmessServer(m_serverPort, userId);
        ASSERT_TRUE(waitUntilListening(m_serverPort)) << m_server->output().toStdString();
        m_link = vmessLink(m_serverPort);
        m_web.setDefaultReply(FakeHttpServer::Reply::text(200, QByteArray(512 * 1024, 'x')));
        m_web.setReply(QStringLiteral("/check"), FakeHttpServer::Reply::text(204, QByteArray()));

        // A run started by another test of this program keeps the data folder and the desktop
        // it was given (its own test environment has pointed the configuration elsewhere).
        const QString childData = qEnvironmentVariable(childDataVariable);
        if (childData.isEmpty()) {
            m_desktop.emplace();
        } else {
            qputenv("GSETTINGS_BACKEND", "keyfile");
            qputenv("XDG_CONFIG_HOME", qgetenv(childDesktopVariable));
        }
        m_coresBefore = coreProcesses();
        if (!startsInSetUp()) {
            return;
        }
        startApp(childData.isEmpty() ? m_data.filePath(QStringLiteral("support")) : childData);
        ASSERT_TRUE(runUntil([this] { return home() != nullptr && window()->isVisible(); }, 20s));
        m_coresBefore = coreProcesses();
    }

    // A test that starts the application itself, later, says no.
    virtual bool startsInSetUp() const { return true; }

    // The application as start-up makes it on this data folder; the desktop's proxy setting is
    // the real one, on the key file of the test's own.
    void startApp(const QString& supportFolder) {
        m_startup = std::make_unique<Startup>(
            Config{}, servicesOn(supportFolder),
            [](ProviderContainer& c) -> QCoro::Task<QWidget*> { co_return new App(c); });
        runTask(m_startup->run(), 60s);
    }
    // The services of such a start, with crash reports that stay in memory unless `ownReports`.
    StartupServices servicesOn(const QString& supportFolder, bool ownReports = false) {
        StartupServices services = productionStartupServices(std::make_shared<FakeAppLinks>());
        services.folders = std::make_unique<StandardApplicationFolders>(
            supportFolder, QStringLiteral(SKARNELIO_GEO_DATA_DIR));
        services.deviceIdentifier = std::make_unique<FakeDeviceIdentifier>("end-to-end");
        services.createTray = [this] {
            auto tray = std::make_unique<RecordingTray>();
            m_tray = tray.get();
            return tray;
        };
        // The check site that says traffic passes: the loopback web server, reached through the
        // server like any page.
        services.createVpnChannel =
            [check = m_web.url(QStringLiteral("/check")).toStdString(), timing = m_trafficTiming](
                const CoreAccess& access,
                std::shared_ptr<AlternativeServers> alternatives) -> std::unique_ptr<VpnChannel> {
            if (!timing) {
                return PlatformFactory::createVpnChannel(access, check, std::move(alternatives));
            }
            return std::make_unique<CoreHost>(CoreHostOptions{
                .token = access.token,
                .coreProgram = CorePrograms::locate().core,
                .defaultMeasurementUrl = check,
                .alternatives = std::move(alternatives),
                .trafficTiming = *timing,
            });
        };
        services.createConnectivity = [] { return std::make_unique<FakeConnectivity>(); };
        services.createDataProtection = [] { return std::make_unique<FakeDataProtection>(); };
        if (!ownReports) {
            services.createCrashReporter = [](const QString&) {
                return std::make_shared<FakeCrashReporter>();
            };
        }
        services.quit = [this](int code) { m_exitCode = code; };
        services.createProxyManager = [hold = m_proxyHold,
                                       desktop = std::move(services.createProxyManager)](
                                          std::shared_ptr<SharedPreferencesRepository> preferences)
            -> std::unique_ptr<CustomProxyManager> {
            return std::make_unique<HeldBackProxyManager>(desktop(std::move(preferences)), hold);
        };
        return services;
    }

    void TearDown() override {
        m_startup.reset();
        processEvents();
    }

    // The add button opens the add-server screen; its Url form imports the link and the home
    // screen comes back.
    bool importThroughTheAddScreen() {
        click(home()->addButton());
        if (!runUntil([this] { return qobject_cast<AddServerScreen*>(router()->currentPage()); })) {
            return false;
        }
        auto* form = qobject_cast<AddServerScreen*>(router()->currentPage())->urlForm();
        form->field()->setText(m_link);
        click(form->saveButton());
        return runUntil([this] { return home() != nullptr; }, 20s);
    }
    // The import left the servers tab showing, with the server among the user's own; a click on
    // its row picks it and brings the main tab back.
    bool pickTheOwnServer() {
        auto* servers = qobject_cast<ServersTab*>(home()->currentTab());
        if (!servers) {
            return false;
        }
        ServerListView* own = servers->ownList();
        if (!runUntil([&] { return own->model()->rowCount() == 1; }, 10s)) {
            return false;
        }
        const QRect row = own->visualRect(own->model()->index(0, 0));
        QTest::mouseClick(own->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + 40, row.center().y()));
        return runUntil([this] { return home()->currentTab() == home()->mainTab(); });
    }
    // Imports and picks the loopback server and connects in proxy mode through the start button,
    // as a user does; gives the local HTTP proxy's port, 0 when a step failed.
    std::uint16_t connectThroughTheWindow() {
        if (!importThroughTheAddScreen() || !pickTheOwnServer()) {
            return 0;
        }
        const auto settings = container().read(settingsNotifierProvider);
        const std::uint16_t http = freeLoopbackPort();
        settings->change({.socksProxyPort = std::to_string(freeLoopbackPort())});
        settings->change({.httpProxyPort = std::to_string(http)});
        processEvents();
        // A new installation starts in proxy mode: no privilege dialog comes between.
        click(home()->mainTab()->startButton());
        // Generous: on a busy machine the core and its check's core start slowly.
        const bool connected =
            runUntil([this] { return status() == StartButtonStatus::connected; }, 90s);
        return connected ? http : 0;
    }

    QMainWindow* window() const { return m_startup->desktopAppManager()->window(); }
    Router* router() const {
        auto* app = qobject_cast<App*>(window()->centralWidget());
        return app ? app->view()->router() : nullptr;
    }
    HomeScreen* home() const {
        Router* r = router();
        return r ? qobject_cast<HomeScreen*>(r->currentPage()) : nullptr;
    }
    ProviderContainer& container() const { return *m_startup->container(); }
    StartButtonStatus status() const {
        return container().read(startButtonStateProvider)->state().status;
    }
    // What the X server shows of the window.
    QImage shown() const { return window()->screen()->grabWindow(window()->winId()).toImage(); }
    void save(const QImage& image, const QString& name) const {
        const QString folder = testBuildPath(u"/test-output/end_to_end");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
    }
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    static constexpr const char* childDataVariable = "SKARNELIO_END_TO_END_CHILD_DATA";
    static constexpr const char* childDesktopVariable = "SKARNELIO_END_TO_END_CHILD_DESKTOP";

    std::optional<DesktopKeyfile> m_desktop;
    QTemporaryDir m_data;
    FakeHttpServer m_web;
    std::optional<int> m_exitCode;
    std::shared_ptr<ProxyHold> m_proxyHold = std::make_shared<ProxyHold>();
    std::unique_ptr<ChildProcess> m_server;
    std::uint16_t m_serverPort = 0;
    QString m_link;
    RecordingTray* m_tray = nullptr;
    std::unique_ptr<Startup> m_startup;
    std::set<int> m_coresBefore;
    // The connection's traffic check; none: the user's.
    std::optional<TrafficWatch::Timing> m_trafficTiming;
};

}  // namespace

TEST_F(HomeConnectEndToEnd, ImportPickConnectCarryTrafficAndDisconnect) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(m_tray->connectLabel(), QStringLiteral("Connect"));
    EXPECT_EQ(m_tray->toolTip, QStringLiteral("skarnelio\nNot connected"));

    ASSERT_TRUE(importThroughTheAddScreen());
    const auto stored =
        container().read(databaseProvider)->vpnDao().watchActiveVpnsWithYourStatus().fetch();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].vpn.port, m_serverPort);
    EXPECT_EQ(stored[0].vpn.protocol, VPNProtocol::vmess);

    ASSERT_TRUE(pickTheOwnServer());
    EXPECT_EQ(container().read(currentVpnNotifier)->state().vpn->id, stored[0].vpn.id);
    // Local proxy ports of this test's own, so that parallel tests never meet.
    const auto settings = container().read(settingsNotifierProvider);
    const std::uint16_t socks = freeLoopbackPort();
    const std::uint16_t http = freeLoopbackPort();
    settings->change({.socksProxyPort = std::to_string(socks)});
    settings->change({.httpProxyPort = std::to_string(http)});
    MainTab& tab = *home()->mainTab();
    processEvents();
    // The ring's lit pixels on the screen once they are as `wanted` (a change of the button is
    // drawn and reaches the screen a few turns later), or as they are when the time is up.
    const auto ring = [&](const QString& name, const std::function<bool(int)>& wanted) {
        QImage picture;
        int lit = 0;
        runUntil(
            [&] {
                picture = shown();
                StartButton* button = tab.startButton();
                lit = ringPixels(picture, QRect(button->mapTo(window(), QPoint()), button->size()));
                return wanted(lit);
            },
            10s);
        save(picture, name);
        return lit;
    };
    EXPECT_EQ(ring(QStringLiteral("main_tab_idle.png"), [](int lit) { return lit == 0; }), 0);

    // Settings stored by an earlier run ask for VPN mode, which this platform cannot give: the
    // press offers proxy mode in the window, and accepting it stores the mode and goes on.
    settings->setConnectionMode(ConnectionMode::vpn);
    click(tab.startButton());
    AdminPrivilegeDialog* dialog = nullptr;
    ASSERT_TRUE(runUntil([&] { return (dialog = window()->findChild<AdminPrivilegeDialog*>()); }));
    EXPECT_EQ(status(), StartButtonStatus::idle);
    click(dialog->yesButton());
    ASSERT_TRUE(runUntil([this] { return status() == StartButtonStatus::connecting; }));
    EXPECT_EQ(m_tray->connectLabel(), QStringLiteral("Stop connecting to the VPN"));
    EXPECT_EQ(settings->state().mode(), ConnectionMode::proxy);
    EXPECT_EQ(container()
                  .read(sharedPreferencesProvider)
                  ->getString(SettingsPreferences::Row<SettingsPreferences::Field::mode>::key),
              "proxy");
    const int arc =
        ring(QStringLiteral("main_tab_connecting.png"), [](int lit) { return lit > 30; });
    EXPECT_GT(arc, 30);
    ASSERT_TRUE(runUntil([this] { return status() == StartButtonStatus::connected; }, 90s));
    EXPECT_TRUE(tab.startButton()->showsFullRing());
    EXPECT_EQ(m_tray->connectLabel(), QStringLiteral("Disconnect"));
    // Under the state, the connection's server by its name.
    EXPECT_EQ(m_tray->toolTip, QStringLiteral("skarnelio\nConnected\n") +
                                   QString::fromStdString(VpnName::of(stored[0].vpn)));
    // The connection's own core runs beside the server's.
    EXPECT_GT(coreProcesses().size(), m_coresBefore.size());

    // The duration grows while connected.
    const QString firstDuration = tab.durationText();
    ASSERT_TRUE(runUntil([&] { return tab.durationText() > firstDuration; }, 5s))
        << firstDuration.toStdString();

    // A page fetched through the local proxy from a loopback web server shows in the rates.
    const std::string url = m_web.url(QStringLiteral("/page")).toStdString();
    bool rates = false;
    for (int attempt = 0; attempt < 10 && !rates; ++attempt) {
        const FetchResult page = fetchThroughProxy(url, QNetworkProxy::HttpProxy, http);
        ASSERT_TRUE(page.ok) << page.error;
        rates = runUntil(
            [&] {
                return tab.downloadText() != QStringLiteral("N/A") &&
                       !tab.downloadText().startsWith(QStringLiteral("0.0 ")) &&
                       !tab.uploadText().startsWith(QStringLiteral("0.0 "));
            },
            1500ms);
    }
    EXPECT_TRUE(rates) << tab.downloadText().toStdString() << " " << tab.uploadText().toStdString();
    EXPECT_GT(m_web.requestCount(), 0u);
    EXPECT_GT(
        ring(QStringLiteral("main_tab_connected.png"), [&](int lit) { return lit > 2 * arc; }),
        2 * arc);

    // Pressing again disconnects and leaves no core of the connection running.
    click(tab.startButton());
    ASSERT_TRUE(runUntil([this] { return status() == StartButtonStatus::idle; }, 20s));
    EXPECT_TRUE(runUntil([this] { return coreProcesses() == m_coresBefore; }, 10s));
    EXPECT_EQ(m_tray->connectLabel(), QStringLiteral("Connect"));
    EXPECT_EQ(m_tray->toolTip, QStringLiteral("skarnelio\nNot connected"));
}

namespace {

// What the user's desktop had before the first connect.
struct DesktopProxyBefore {
    const char* name;
    std::vector<std::pair<const char*, const char*>> proxyValues;  // org.gnome.system.proxy
    std::vector<std::pair<const char*, const char*>> httpValues;   // its http schema
};

const DesktopProxyBefore desktopsBefore[] = {
    {"AutomaticWithPac",
     {{"mode", "'auto'"}, {"autoconfig-url", "'http://wpad.corp.example/proxy.pac'"}},
     {}},
    {"ManualWithAnotherHost",
     {{"mode", "'manual'"}},
     {{"host", "'proxy.corp.example'"}, {"port", "3128"}}},
};

void setDesktop(const DesktopProxyBefore& before) {
    for (const auto& [key, value] : before.proxyValues) {
        ASSERT_TRUE(DesktopKeyfile::set(QStringLiteral("org.gnome.system.proxy"),
                                        QString::fromLatin1(key), QString::fromLatin1(value)));
    }
    for (const auto& [key, value] : before.httpValues) {
        ASSERT_TRUE(DesktopKeyfile::set(QStringLiteral("org.gnome.system.proxy.http"),
                                        QString::fromLatin1(key), QString::fromLatin1(value)));
    }
}

// Calls `atShow` when a main window first shows.
class AtFirstShow final : public QObject {
public:
    explicit AtFirstShow(std::function<void()> atShow) : m_atShow(std::move(atShow)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_atShow && event->type() == QEvent::Show && qobject_cast<QMainWindow*>(watched)) {
            std::exchange(m_atShow, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_atShow;
};

class EndOfARunWhileConnected : public HomeConnectEndToEnd,
                                public ::testing::WithParamInterface<DesktopProxyBefore> {
protected:
    // Read from the key file itself, which is cheap enough to poll.
    bool desktopPointsAtUs() const {
        return m_desktop->value("system/proxy", "mode") == "'manual'" &&
               m_desktop->value("system/proxy/http", "host") == "'127.0.0.1'";
    }
};

// The application of this process starts only after the run in another process was killed.
class StartAfterAKill : public EndOfARunWhileConnected {
protected:
    bool startsInSetUp() const override { return false; }

    // This program's own connected run, in a process of its own, on a data folder and the desktop
    // of this test.
    std::unique_ptr<ChildProcess> startConnectedRun(const QString& data,
                                                    QProcessEnvironment environment) const {
        environment.insert(QString::fromLatin1(childDataVariable), data);
        environment.insert(QString::fromLatin1(childDesktopVariable), m_desktop->folder());
        return std::make_unique<ChildProcess>(
            QCoreApplication::applicationFilePath(),
            QStringList{
                QStringLiteral("--gtest_filter=HomeConnectEndToEnd.DISABLED_StaysConnected"),
                QStringLiteral("--gtest_also_run_disabled_tests")},
            QByteArray(), environment);
    }
};

// The run in another process is on an X server of the test's own.
class EndOfTheXServer : public StartAfterAKill {};

// The drawer's reset, pressed while the window's run is connected.
class DrawerResetWhileConnected : public EndOfARunWhileConnected {};

// The application of this process starts on a disk of the test's own, which the test fills.
class StartOnAFullDisk : public HomeConnectEndToEnd {
protected:
    bool startsInSetUp() const override { return false; }
};

}  // namespace

// SIGTERM while connected ends the run as closing the window does: the desktop gets its own proxy
// settings back, the run quits with code 0, and the connection's core goes with the run.
TEST_P(EndOfARunWhileConnected, ATerminationSignalPutsTheDesktopsOwnProxyBack) {
    setDesktop(GetParam());
    const std::string before = DesktopKeyfile::proxyListing();
    ASSERT_NE(connectThroughTheWindow(), 0);
    // The button may show the connection a turn before the desktop follows.
    ASSERT_TRUE(runUntil([this] { return desktopPointsAtUs(); }, 20s))
        << DesktopKeyfile::proxyListing();
    EXPECT_GT(coreProcesses().size(), m_coresBefore.size());

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(runUntil([this] { return m_exitCode.has_value(); }, 10s));
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    m_startup.reset();
    EXPECT_TRUE(runUntil([this] { return coreProcesses() == m_coresBefore; }, 10s));
}

// The user quits while a disconnect still waits for the desktop's proxy setting: the run ends with
// code 0 and the desktop's own settings, and the disconnect, let go only after the run has gone,
// ends without touching anything of the run.
TEST_P(EndOfARunWhileConnected, QuittingWhileAStopWaitsForTheDesktopEndsCleanly) {
    setDesktop(GetParam());
    const std::string before = DesktopKeyfile::proxyListing();
    ASSERT_NE(connectThroughTheWindow(), 0);
    // The button may show the connection a turn before the desktop follows.
    ASSERT_TRUE(runUntil([this] { return desktopPointsAtUs(); }, 20s))
        << DesktopKeyfile::proxyListing();

    m_proxyHold->holdNextClearing();
    click(home()->mainTab()->startButton());
    ASSERT_TRUE(runUntil([this] { return m_proxyHold->holding(); }, 20s));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(runUntil([this] { return m_exitCode.has_value(); }, 10s));
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    m_startup.reset();

    m_proxyHold->release();
    // With it, whatever of the run was still under way (on two busy cores, its look-ups) ends.
    EXPECT_TRUE(finishSpawnedTasks(std::chrono::seconds(60)));
    EXPECT_FALSE(m_proxyHold->holding());
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_TRUE(runUntil([this] { return coreProcesses() == m_coresBefore; }, 10s));
}

// The drawer's reset while connected ends the connection as a stop does: the desktop gets its own
// proxy settings back, and the main tab, the start button and the tray read not connected. At no
// turn does the window read Connected while the desktop no longer points at the local proxy.
TEST_P(DrawerResetWhileConnected, EndsTheConnectionAndTheWindowSaysSo) {
    setDesktop(GetParam());
    const std::string before = DesktopKeyfile::proxyListing();
    ASSERT_NE(connectThroughTheWindow(), 0);
    ASSERT_TRUE(runUntil([this] { return desktopPointsAtUs(); }, 20s))
        << DesktopKeyfile::proxyListing();
    const AppLocalizations& t = InterfaceLanguage::texts();
    MainTab& tab = *home()->mainTab();
    ASSERT_EQ(tab.connectionCaption(), t.connected());

    if (!home()->drawer()->isVisible()) {
        click(home()->menuButton());
        ASSERT_TRUE(runUntil([this] { return home()->isDrawerOpen(); }));
    }
    const auto& entries = home()->drawer()->entries();
    const auto reset = std::find_if(entries.begin(), entries.end(), [&](QPushButton* entry) {
        return entry->text() == t.resetProxySystemSettings();
    });
    ASSERT_NE(reset, entries.end());
    click(*reset);
    bool connectedAroundTheDesktop = false;
    ASSERT_TRUE(runUntil(
        [&] {
            const bool pointed = desktopPointsAtUs();
            if (tab.connectionCaption() == t.connected() && !pointed) {
                connectedAroundTheDesktop = true;
            }
            return !pointed && status() == StartButtonStatus::idle &&
                   tab.connectionCaption() == t.notConnected();
        },
        30s))
        << tab.connectionCaption().toStdString() << "\n"
        << DesktopKeyfile::proxyListing();
    EXPECT_FALSE(connectedAroundTheDesktop);
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_EQ(m_tray->connectLabel(), QStringLiteral("Connect"));
    EXPECT_EQ(m_tray->toolTip, QStringLiteral("skarnelio\nNot connected"));
    EXPECT_TRUE(runUntil([this] { return coreProcesses() == m_coresBefore; }, 10s));
    // Nothing turns either back afterwards: the window's polls find no connection.
    runFor(5s);
    EXPECT_EQ(tab.connectionCaption(), t.notConnected());
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
}

// A run killed while connected (SIGKILL: nothing of it runs any more) leaves the desktop pointed at
// a port where nothing listens; the next start puts the user's own settings back before its window
// shows.
TEST_P(StartAfterAKill, PutsTheDesktopsOwnProxyBackBeforeTheWindowShows) {
    setDesktop(GetParam());
    const std::string before = DesktopKeyfile::proxyListing();
    const QString data = m_data.filePath(QStringLiteral("killed"));
    const auto killed = startConnectedRun(data, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(runUntil([this] { return desktopPointsAtUs(); }, 90s))
        << killed->output().toStdString();
    killed->kill();
    ASSERT_TRUE(desktopPointsAtUs());

    std::optional<std::string> atShow;
    AtFirstShow shown([&] { atShow = DesktopKeyfile::proxyListing(); });
    startApp(data);
    ASSERT_TRUE(runUntil([&] { return atShow.has_value(); }, 20s));
    EXPECT_EQ(atShow, before);
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    ASSERT_TRUE(runUntil([this] { return home() != nullptr; }, 20s));
    EXPECT_EQ(status(), StartButtonStatus::idle);
}

// The X server ends before the application, as at a logout: Qt ends the run at once with code 1,
// and on its way out the process puts the desktop's own proxy settings back.
TEST_P(EndOfTheXServer, PutsTheDesktopsOwnProxyBack) {
    setDesktop(GetParam());
    const std::string before = DesktopKeyfile::proxyListing();
    std::optional<XvfbServer> x(std::in_place);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x->display());
    // Ended from inside its event loop, the run leaves all it made to the end of the process.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    const auto run = startConnectedRun(m_data.filePath(QStringLiteral("ended")), environment);
    ASSERT_TRUE(runUntil([this] { return desktopPointsAtUs(); }, 90s))
        << run->output().toStdString();

    x.reset();
    EXPECT_EQ(run->waitForExit(30s), 1) << run->output().toStdString();
    EXPECT_TRUE(run->output().contains("The X11 connection broke")) << run->output().toStdString();
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
}

namespace {

class DevelopmentBuildStarts : public HomeConnectEndToEnd {
protected:
    bool startsInSetUp() const override { return false; }

    // A start as the program's own: the development build's configuration and service addresses,
    // crash reports in the data folder, and errors that nothing handled sent there.
    void startAsTheProgram(const QString& supportFolder) {
        m_startup = std::make_unique<Startup>(
            Config::forBuild(BuildSettings::generatedForDevelopment,
                             BuildSettings::developerAccessCode,
                             std::string(BuildSettings::accountApiBase)),
            servicesOn(supportFolder, true),
            [](ProviderContainer& c) -> QCoro::Task<QWidget*> { co_return new App(c); });
        runTask(bootstrap(*m_startup), 60s);
    }
};

}  // namespace

// A development build's service addresses lead to a loopback port where nothing answers, as a
// machine without network: each start logs its failed update check and server list and writes
// no crash report. A fault still writes one.
TEST_F(DevelopmentBuildStarts, WriteNoCrashReportsForTheMissingNetwork) {
    if (!BuildSettings::generatedForDevelopment) {
        GTEST_SKIP() << "a release build's services answer";
    }
    const QString support = m_data.filePath(QStringLiteral("support"));
    const QDir reports(support + QStringLiteral("/crash_reports"));
    for (int start = 0; start < 3; ++start) {
        const LogCapture log;
        startAsTheProgram(support);
        ASSERT_TRUE(runUntil(
            [&] {
                return log.matching(LogLevel::Warning, "update file at").size() == 2 &&
                       !log.matching(LogLevel::Warning, "All URLs failed").empty();
            },
            60s))
            << log.dump();
        runFor(1s);
        EXPECT_EQ(reports.entryList(QDir::Files), QStringList()) << start << log.dump();
        m_startup.reset();
        processEvents();
    }

    startAsTheProgram(support);
    QTimer::singleShot(0, [] { throw std::logic_error("an index beyond its list"); });
    EXPECT_TRUE(runUntil([&] { return reports.entryList(QDir::Files).size() == 1; }, 20s));
    GuardedZone::installHandler(nullptr);
}

const auto caseName = [](const ::testing::TestParamInfo<DesktopProxyBefore>& param) {
    return std::string(param.param.name);
};
INSTANTIATE_TEST_SUITE_P(DesktopProxies, EndOfARunWhileConnected,
                         ::testing::ValuesIn(desktopsBefore), caseName);
INSTANTIATE_TEST_SUITE_P(DesktopProxies, StartAfterAKill, ::testing::ValuesIn(desktopsBefore),
                         caseName);
INSTANTIATE_TEST_SUITE_P(DesktopProxies, EndOfTheXServer, ::testing::ValuesIn(desktopsBefore),
                         caseName);
INSTANTIATE_TEST_SUITE_P(DesktopProxies, DrawerResetWhileConnected,
                         ::testing::ValuesIn(desktopsBefore), caseName);

// The run that the kill test ends: connected through the window, waiting to be killed.
TEST_F(HomeConnectEndToEnd, DISABLED_StaysConnected) {
    ASSERT_NE(connectThroughTheWindow(), 0);
    runFor(120s);
}

namespace {

// What the window shows of the connection at one moment: the main tab, its start button and the
// tray.
struct ShownConnection {
    QString server;
    QString caption;
    // Empty while the line is hidden.
    QString statusLine;
    StartButtonStatus button = StartButtonStatus::idle;
    bool spinning = false;
    bool fullRing = false;
    QString trayToolTip;
    QString trayItem;
    // Empty while none shows.
    QString snackBar;

    bool operator==(const ShownConnection&) const = default;
    std::string toString() const {
        return (server + QStringLiteral(" | ") + caption + QStringLiteral(" | ") + statusLine +
                QStringLiteral(" | button ") + QString::number(static_cast<int>(button)) +
                (spinning ? QStringLiteral(" spinning") : QString()) +
                (fullRing ? QStringLiteral(" ring") : QString()) + QStringLiteral(" | ") +
                QString(trayToolTip).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                QStringLiteral(" | ") + trayItem + QStringLiteral(" | ") + snackBar)
            .toStdString();
    }
};

// Every state the window shows, taken whenever a part of the window paints, and when the tray has
// changed (the desktop draws the tray once the change is complete, after the event that made it);
// a state is kept once however often it is drawn. It records while it lives.
class ShownConnectionRecorder final : public QObject {
public:
    ShownConnectionRecorder(QWidget* window, RecordingTray& tray,
                            std::function<ShownConnection()> take)
        : m_window(window), m_tray(tray), m_take(std::move(take)) {
        qApp->installEventFilter(this);
        m_tray.changed = [this] { trayChanged(); };
        record();
    }
    ~ShownConnectionRecorder() override { m_tray.changed = nullptr; }
    Q_DISABLE_COPY_MOVE(ShownConnectionRecorder)

    std::vector<ShownConnection> shown;
    std::string listing() const {
        std::string all;
        for (const ShownConnection& s : shown) {
            all += s.toString() + "\n";
        }
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            record();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void record() {
        ShownConnection now = m_take();
        if (shown.empty() || !(shown.back() == now)) {
            shown.push_back(std::move(now));
        }
    }
    void trayChanged() {
        if (!m_trayChange) {
            m_trayChange = true;
            QTimer::singleShot(0, this, [this] {
                m_trayChange = false;
                record();
            });
        }
    }

    QPointer<QWidget> m_window;
    RecordingTray& m_tray;
    std::function<ShownConnection()> m_take;
    bool m_trayChange = false;
};

// Two servers of the user's own on loopback, the first chosen by hand; when it ends, the
// connection moves to the second. In the language of the parameter.
class SwitchInTheWindow : public HomeConnectEndToEnd,
                          public ::testing::WithParamInterface<const char*> {
protected:
    SwitchInTheWindow() {
        m_trafficTiming = TrafficWatch::Timing{
            .checkPeriod = 1000ms, .checkTimeout = 6000ms, .retryPause = 250ms};
    }

    // A server of the user's own, as the import stores the link.
    Vpn ownServer(const QString& link, std::uint16_t port, const std::string& id,
                  const char* remark) {
        VpnConfig config = VpnConfig::parse(link.toStdString());
        config.prepareOutbound();
        return Vpn{.ip = "127.0.0.1",
                   .port = port,
                   .country = "de",
                   .config = config.vpnSpecificationString(),
                   .id = id,
                   .owner = container().read(configProvider)->clientId,
                   .remark = std::string(remark),
                   .protocol = config.protocol()};
    }

    // The check site is the loopback web server, as a user keeps one in Settings; the stored ones
    // of the internet are switched off (this machine may have no way out). The window speaks the
    // language, and the local proxies take free ports.
    void checkThroughTheLoopbackSiteIn(const std::string& language) {
        auto& sites = container().read(databaseProvider)->domainDao();
        for (Domain site : sites.watchDomains().fetch()) {
            site.status = false;
            sites.upsert(site);
        }
        sites.upsert(Domain{.domainName = m_web.url(QStringLiteral("/check")).toStdString(),
                            .status = true});
        const auto settings = container().read(settingsNotifierProvider);
        settings->change({.language = language});
        settings->change({.socksProxyPort = std::to_string(freeLoopbackPort())});
        settings->change({.httpProxyPort = std::to_string(freeLoopbackPort())});
        processEvents();
    }

    // The user picks the server in the servers tab, which brings the main tab back.
    bool pick(const std::string& id, int servers) {
        container().read(homeTabProvider)->select(HomeTab::servers);
        if (!runUntil([this] { return qobject_cast<ServersTab*>(home()->currentTab()); })) {
            return false;
        }
        ServerListView* own = qobject_cast<ServersTab*>(home()->currentTab())->ownList();
        if (!runUntil([&] { return own->model()->rowCount() == servers; }, 10s)) {
            return false;
        }
        int row = 0;
        while (row < servers && own->serverModel()->row(row)->vpn.id != id) {
            ++row;
        }
        const QRect shownRow = own->visualRect(own->model()->index(row, 0));
        QTest::mouseClick(own->viewport(), Qt::LeftButton, {}, shownRow.center());
        return runUntil([this] { return home()->currentTab() == home()->mainTab(); });
    }

    // The core logs of the run, for a failure's message.
    static std::string coreLogs() {
        std::string text;
        QDirIterator files(qEnvironmentVariable("XDG_STATE_HOME"), {QStringLiteral("core.log")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) {
                text += file.fileName().toStdString() + ":\n" + file.readAll().toStdString();
            }
        }
        return text;
    }
};

}  // namespace

TEST_P(SwitchInTheWindow, EveryStateNamesItsOwnServerAndNoneCallsTheNewOneLost) {
    const std::string language = GetParam();
    const std::uint16_t secondPort = freeLoopbackPort();
    auto secondServer = V2RayCore::startVmessServer(secondPort, userId);
    ASSERT_TRUE(waitUntilListening(secondPort)) << secondServer->output().toStdString();

    checkThroughTheLoopbackSiteIn(language);
    auto& servers = container().read(databaseProvider)->vpnDao();
    servers.upsert(ownServer(vmessLink(m_serverPort), m_serverPort, "alpha", "Alpha"));
    servers.upsert(ownServer(vmessLink(secondPort), secondPort, "bravo", "Bravo"));
    // A server that takes connections and never answers holds the switch's round for the whole
    // time-out, so that the window shows the loss meanwhile.
    QTcpServer silent;
    std::vector<QTcpSocket*> held;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { held.push_back(silent.nextPendingConnection()); });
    servers.upsert(
        ownServer(vmessLink(silent.serverPort()), silent.serverPort(), "charlie", "Charlie"));
    const auto settings = container().read(settingsNotifierProvider);

    ASSERT_TRUE(pick("alpha", 3));
    MainTab& tab = *home()->mainTab();
    ASSERT_EQ(tab.serverName(), QStringLiteral("Alpha"));

    click(tab.startButton());
    ASSERT_TRUE(runUntil([this] { return status() == StartButtonStatus::connected; }, 90s));

    const SnackBarHost* snack = window()->findChild<SnackBarHost*>();
    ASSERT_TRUE(snack);
    auto recorder = std::make_unique<ShownConnectionRecorder>(window(), *m_tray, [&] {
        return ShownConnection{
            .server = tab.serverName(),
            .caption = tab.connectionCaption(),
            .statusLine = tab.statusLineShown() ? tab.statusText() : QString(),
            .button = tab.startButton()->status(),
            .spinning = tab.startButton()->isAnimated() && !tab.startButton()->showsFullRing(),
            .fullRing = tab.startButton()->showsFullRing(),
            .trayToolTip = m_tray->toolTip,
            .trayItem = m_tray->connectLabel(),
            .snackBar = snack->isShowing() ? snack->lastText() : QString(),
        };
    });

    const AppLocalizations& t = InterfaceLanguage::texts();
    const QString alpha = QStringLiteral("Alpha");
    const QString bravo = QStringLiteral("Bravo");
    m_server.reset();
    QImage lostPicture;
    // The lost tab as it looks once its status line has faded in (or as it last looked).
    QElapsedTimer lostFor;
    bool lostSettled = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (tab.connectionCaption() == t.connectionLost() && !lostSettled) {
                if (!lostFor.isValid()) {
                    lostFor.start();
                    lostPicture = shown();
                } else if (lostFor.elapsed() > 2500) {
                    lostSettled = true;
                    lostPicture = shown();
                }
            }
            // Until the window has drawn the new server connected, with the switch told.
            const auto& last = recorder->shown.back();
            return last.server == bravo && last.caption == t.connected() && last.fullRing &&
                   !last.snackBar.isEmpty();
        },
        150s))
        << recorder->listing() << container().read(vpnConnectorNotifier)->state().toString() << "\n"
        << coreLogs();
    const QImage switchedPicture = shown();
    const std::string all = recorder->listing();
    const std::vector<ShownConnection> states = std::move(recorder->shown);
    recorder.reset();
    save(lostPicture, QStringLiteral("switch_lost_%1.png").arg(QLatin1String(language.c_str())));
    save(switchedPicture,
         QStringLiteral("switch_done_%1.png").arg(QLatin1String(language.c_str())));

    const auto text = [](const QString& shownText) { return shownText.toStdString(); };
    const auto firstLost = std::find_if(states.begin(), states.end(), [&](const auto& s) {
        return s.caption == t.connectionLost();
    });
    const auto firstBravo = std::find_if(states.begin(), states.end(),
                                         [&](const auto& s) { return s.server == bravo; });
    ASSERT_TRUE(firstLost < firstBravo && firstBravo != states.end()) << all;
    for (auto s = states.begin(); s != states.end(); ++s) {
        SCOPED_TRACE(s->toString() + "\nof\n" + all);
        // Only the server that was lost is ever named lost, and only before the switch.
        const QStringList trayLines = s->trayToolTip.split(QLatin1Char('\n'));
        const bool lost = s->caption == t.connectionLost() ||
                          trayLines.contains(t.connectionLost()) || !s->statusLine.isEmpty();
        // The tray names the server the card names, whenever it names one.
        if (trayLines.size() > 2) {
            EXPECT_EQ(text(trayLines[2]), text(s->server));
        }
        EXPECT_TRUE(!lost || s < firstBravo);
        EXPECT_EQ(text(s->server), text(s < firstBravo ? alpha : bravo));
        // The status line says nothing but the loss of the server that the card names.
        if (!s->statusLine.isEmpty()) {
            EXPECT_EQ(text(s->statusLine), text(t.connectionLostOn(s->server)));
        }
        // A lost connection is retried: the button turns throughout, and the tray offers to stop.
        if (s >= firstLost && s < firstBravo) {
            EXPECT_TRUE(s->spinning);
            EXPECT_EQ(text(s->trayItem), text(t.stopConnectingToVPN()));
        }
        // The switch is told over the tab that shows it.
        if (!s->snackBar.isEmpty()) {
            EXPECT_EQ(text(s->snackBar),
                      text(ServerSwitchAnnouncer::message(t, "Alpha", std::string("Bravo"),
                                                          ServerProblem::silent)));
            EXPECT_TRUE(s >= firstBravo);
        }
    }

    // The loss was told in words, naming its server; the end is the new server, connected.
    EXPECT_TRUE(std::any_of(firstLost, firstBravo, [&](const auto& s) {
        return s.statusLine == t.connectionLostOn(alpha);
    })) << all;
    EXPECT_TRUE(states.back().fullRing) << all;
    EXPECT_EQ(text(states.back().trayToolTip),
              text(t.appName() + QLatin1Char('\n') + t.connected() + QLatin1Char('\n') + bravo));
    settings->change({.language = "en"});
}

INSTANTIATE_TEST_SUITE_P(Languages, SwitchInTheWindow, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

// Servers that fail for a reason the core can tell, in a real window in the language of the
// parameter: one that refuses the user's id is left for one that carries traffic and the window
// says why; a TLS server whose certificate is not trusted, with switching off, is named with the
// way out beside its loss.
class ServerProblemInTheWindow : public SwitchInTheWindow {};

TEST_P(ServerProblemInTheWindow, ARefusedIdAndAnUntrustedCertificateAreSaid) {
    const std::string language = GetParam();
    const std::uint16_t livePort = freeLoopbackPort();
    auto live = V2RayCore::startVmessServer(livePort, userId);
    ASSERT_TRUE(waitUntilListening(livePort)) << live->output().toStdString();
    const TestCertificate certificate("proxy.test");
    const std::uint16_t tlsPort = freeLoopbackPort();
    const Json tlsServer{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         Json::array(
             {Json{{"listen", "127.0.0.1"},
                   {"port", tlsPort},
                   {"protocol", "vless"},
                   {"settings",
                    {{"clients", Json::array({Json{{"id", userId}}})}, {"decryption", "none"}}},
                   {"streamSettings",
                    {{"network", "tcp"},
                     {"security", "tls"},
                     {"tlsSettings",
                      {{"certificates",
                        Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                          {"keyFile", certificate.keyFile()}}})}}}}}}})},
        {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
    auto strictServer = V2RayCore::start(tlsServer.dump());
    ASSERT_TRUE(waitUntilListening(tlsPort)) << strictServer->output().toStdString();

    checkThroughTheLoopbackSiteIn(language);
    auto& servers = container().read(databaseProvider)->vpnDao();
    servers.upsert(ownServer(vmessLink(m_serverPort, "0f6d3b2a-51c4-4e8b-9d27-6a1c0e5f4b93"),
                             m_serverPort, "expired", "Expired"));
    servers.upsert(ownServer(vmessLink(livePort), livePort, "live", "Live"));
    const QString strictLink =
        QString::fromStdString("vless://" + userId + "@127.0.0.1:" + std::to_string(tlsPort) +
                               "?encryption=none&security=tls&sni=proxy.test&type=tcp#Strict");
    servers.upsert(ownServer(strictLink, tlsPort, "strict", "Strict"));
    const AppLocalizations& t = InterfaceLanguage::texts();
    MainTab& tab = *home()->mainTab();
    const SnackBarHost* snack = window()->findChild<SnackBarHost*>();
    ASSERT_TRUE(snack);
    const auto saved = [&](const char* name) {
        save(shown(),
             QStringLiteral("%1_%2.png").arg(QLatin1String(name), QLatin1String(language.c_str())));
    };

    ASSERT_TRUE(pick("expired", 3));
    click(tab.startButton());
    const QString left = ServerSwitchAnnouncer::message(t, "Expired", std::string("Live"),
                                                        ServerProblem::credentials);
    ASSERT_TRUE(runUntil(
        [&] {
            return tab.serverName() == QStringLiteral("Live") &&
                   tab.connectionCaption() == t.connected() && snack->isShowing() &&
                   snack->lastText() == left;
        },
        150s))
        << tab.serverName().toStdString() << " | " << tab.connectionCaption().toStdString() << " | "
        << snack->lastText().toStdString() << "\n"
        << coreLogs();
    saved("server_problem_switched_wrong_id");
    click(tab.startButton());
    ASSERT_TRUE(runUntil([&] { return status() == StartButtonStatus::idle; }, 30s));

    container()
        .read(settingsNotifierProvider)
        ->change({.automaticallySwitchToAvailableVPN = false});
    ASSERT_TRUE(pick("strict", 3));
    click(tab.startButton());
    const QString untrusted =
        ServerSwitchAnnouncer::failure(t, "Strict", ServerProblem::certificate);
    // Told as soon as the core has found it, while the start's first seconds still read as
    // connecting; the loss follows once the start's grace is over.
    ASSERT_TRUE(runUntil(
        [&] {
            return tab.serverName() == QStringLiteral("Strict") && snack->isShowing() &&
                   snack->lastText() == untrusted;
        },
        150s))
        << tab.serverName().toStdString() << " | " << snack->lastText().toStdString() << "\n"
        << coreLogs();
    // The message is whole inside the window.
    EXPECT_TRUE(window()->rect().contains(
        QRect(snack->mapTo(window(), QPoint()), snack->geometry().size())));
    saved("server_problem_certificate_told");
    ASSERT_TRUE(runUntil([&] { return tab.connectionCaption() == t.connectionLost(); }, 60s))
        << tab.connectionCaption().toStdString();
    EXPECT_EQ(tab.serverName(), QStringLiteral("Strict"));
    saved("server_problem_lost_certificate");
    click(tab.startButton());
    // Once seen failing on a busy machine (still not at rest after 30 s): the state and the core's
    // log say where the stop waited.
    ASSERT_TRUE(runUntil([&] { return status() == StartButtonStatus::idle; }, 30s))
        << enumName(status()) << " | " << tab.connectionCaption().toStdString() << "\n"
        << coreLogs();
    container().read(settingsNotifierProvider)->change({.language = "en"});
}

INSTANTIATE_TEST_SUITE_P(Languages, ServerProblemInTheWindow, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

// A press of Start that finds the disk full tells the user so in the window, in words, and the
// button is back at rest: nothing is connected. With no server chosen yet, the press first
// searches for the best one, which writes the servers' test results.
TEST_F(StartOnAFullDisk, SaysNoSpaceLeftAndTheButtonRests) {
    // Room for the database, the preferences and what a start writes, until it is filled.
    FullDisk disk(64 * 1024);
    if (!disk.isTmpfs()) {
        GTEST_SKIP() << "only a real full disk makes the database report one";
    }
    startApp(disk.filePath(QStringLiteral("support")));
    ASSERT_TRUE(runUntil([this] { return home() != nullptr && window()->isVisible(); }, 20s));
    ASSERT_TRUE(importThroughTheAddScreen());
    container().read(homeTabProvider)->select(HomeTab::main);
    ASSERT_TRUE(runUntil([this] { return home()->currentTab() == home()->mainTab(); }));
    const auto settings = container().read(settingsNotifierProvider);
    settings->change({.socksProxyPort = std::to_string(freeLoopbackPort())});
    settings->change({.httpProxyPort = std::to_string(freeLoopbackPort())});
    processEvents();
    auto* messages = window()->findChild<SnackBarHost*>();
    ASSERT_NE(messages, nullptr);

    disk.fill();
    click(home()->mainTab()->startButton());
    EXPECT_TRUE(runUntil(
        [&] { return messages->lastText() == InterfaceLanguage::texts().noSpaceLeft(); }, 60s))
        << messages->lastText().toStdString();
    EXPECT_TRUE(runUntil([this] { return status() == StartButtonStatus::idle; }, 30s))
        << static_cast<int>(status());
    disk.release();
}
