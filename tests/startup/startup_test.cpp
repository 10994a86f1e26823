/*
 * Starts the application against a temporary folder and fake services and checks what it leaves
 * behind: preferences, data files, logs, crash reports, the window and the desktop's proxy.
 * makeRun builds a Startup whose factories fill in a Run as they are called, and runTask drives
 * run() or bootstrap() to its end. The window shows first, then the core channel is made and
 * initialised, then the root view is made, and the data files follow. Fixture members such as
 * coreFailure and desktopProxy steer a run, so they are set before it starts. Runs within one test
 * share the folder and the clock.
 */
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "bootstrap.h"
#include "core/app/config.h"
#include "core/app/maker_links.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/database_provider.h"
#include "core/repository/preference_file.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/startup_failure_view.h"
#include "feature/developer/debug_overlay_repository.h"
#include "feature/settings/settings_notifier.h"
#include "geo_data_folder.h"
#include "platform/app_links_provider.h"
#include "platform/fake/fake_advertising_repository.h"
#include "platform/fake/fake_app_links.h"
#include "platform/fake/fake_crash_reporter.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_device_identifier.h"
#include "platform/fake/fake_dns_resolver.h"
#include "platform/fake/fake_vpn_channel.h"
#include "platform/fake/recording_proxy_manager.h"
#include "platform/linux/gnome_proxy_manager.h"
#include "platform/linux/standard_application_folders.h"
#include "platform/linux/termination_signals.h"
#include "shared_channel/native_core_providers.h"
#include "startup.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/theme/app_colors.h"

namespace {

// A root view that, like the application's, reads the root container while it goes.
class ContainerReadingView final : public QLabel {
public:
    // Both references must outlive the view: the container belongs to the Startup, while readAtEnd
    // refers to a fixture member, so that the value can still be checked once the view is gone.
    ContainerReadingView(ProviderContainer& container, std::optional<std::string>& readAtEnd)
        : QLabel(QStringLiteral("root view")), m_container(container), m_readAtEnd(readAtEnd) {}
    // Reading here turns the order of destruction into something a test can see: the client id can
    // be had only while the container still lives.
    ~ContainerReadingView() override { m_readAtEnd = m_container.read(configProvider)->clientId; }
    Q_DISABLE_COPY_MOVE(ContainerReadingView)

private:
    ProviderContainer& m_container;
    std::optional<std::string>& m_readAtEnd;
};

// Keeps what the first top-level window to show would draw first, and runs `atShow` then.
class FirstFrame final : public QObject {
public:
    // A filter on the application object sees the events of the widgets in it, so no window needs
    // to be known beforehand. The object has to exist before the window shows, or the first Show
    // event is missed.
    explicit FirstFrame(std::function<void()> atShow = {}) : m_atShow(std::move(atShow)) {
        qApp->installEventFilter(this);
    }
    QImage image;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The null image serves as the latch: once a frame is kept, later Show events are passed
        // over. Widgets that are not a QMainWindow leave it null and the wait goes on.
        if (image.isNull() && event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<QMainWindow*>(watched)) {
                // grab() renders the widget itself, so the picture does not depend on the screen
                // having been painted yet. It is taken before atShow runs, which therefore cannot
                // change it.
                image = window->grab().toImage();
                if (m_atShow) {
                    m_atShow();
                }
            }
        }
        // The base class returns false, so the event still reaches the window it was meant for.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_atShow;
};

// One start of the application against a temporary data folder, the build tree's packaged
// assets, a fake core channel and fake services; `events` tells in which order things happened.
class StartupTest : public ::testing::Test {
protected:
    // What a test can reach of one run. The factories fill it in while the start proceeds, so a
    // pointer that is still null tells that its step was not reached. channel, systemProxy and
    // rootView do not own their objects: they belong to the startup or its window and must not be
    // used once startup is reset.
    struct Run {
        std::unique_ptr<Startup> startup;
        FakeVpnChannel* channel = nullptr;
        std::shared_ptr<FakeCrashReporter> reporter;
        std::shared_ptr<FakeAdvertisingRepository> advertising;
        RecordingProxyManager* systemProxy = nullptr;
        // Made along with the Run, unlike the channel, because makeRun hands it to the services as
        // an object and not through a factory.
        std::shared_ptr<FakeAppLinks> links = std::make_shared<FakeAppLinks>();
        QWidget* rootView = nullptr;
        bool windowShownAtCoreStart = false;
    };

    // Builds a run without starting it. The lambdas keep the plain pointer r, which stays valid
    // because the Run lives on the heap and moving the unique_ptr does not move it; the returned
    // Run must be kept until its startup is done with.
    std::unique_ptr<Run> makeRun(std::string version = "1.0.0",
                                 std::optional<std::string> deviceId = "abc") {
        auto run = std::make_unique<Run>();
        Run* r = run.get();
        r->reporter = std::make_shared<FakeCrashReporter>();
        r->advertising = std::make_shared<FakeAdvertisingRepository>();
        r->advertising->onInitialize = [this] { events.push_back("advertising"); };
        StartupServices services{
            .clock = clock,
            .folders = std::make_unique<StandardApplicationFolders>(
                supportPath(), QStringLiteral(SKARNELIO_GEO_DATA_DIR)),
            .deviceIdentifier = std::make_unique<FakeDeviceIdentifier>(std::move(deviceId)),
            .packageInfo = {std::move(version), "7"},
            .createDataProtection = [] { return std::make_unique<FakeDataProtection>(); },
            .createDnsResolver = [] { return std::make_unique<FakeDnsResolver>(); },
            .createProxyManager = [this,
                                   r](std::shared_ptr<SharedPreferencesRepository> preferences)
                -> std::unique_ptr<CustomProxyManager> {
                // With a desktopProxy given, systemProxy stays null, so such a test looks at the
                // desktop's settings and not at recorded requests.
                if (desktopProxy) {
                    return desktopProxy(std::move(preferences));
                }
                auto manager = std::make_unique<RecordingProxyManager>();
                r->systemProxy = manager.get();
                return manager;
            },
            .createCrashReporter = [r](const QString&) { return r->reporter; },
            .createAdvertising = [r](std::string,
                                     std::shared_ptr<SharedPreferences>) { return r->advertising; },
            .createVpnChannel =
                [this, r](const CoreAccess&, std::shared_ptr<AlternativeServers>) {
                    auto channel = std::make_unique<FakeVpnChannel>();
                    // Read when the channel is made, and planted before the channel is handed
                    // over, so that the very first initializeCore call fails.
                    if (coreFailure) {
                        channel->setFailure("initializeCore", *coreFailure);
                    }
                    r->channel = channel.get();
                    // Taken as the channel is made, which is before initializeCore can be called
                    // on it. It needs r->startup to be set, so this factory must not be called
                    // from within the Startup constructor.
                    r->windowShownAtCoreStart =
                        r->startup->desktopAppManager()->window()->isVisible();
                    events.push_back("channel");
                    return channel;
                },
            .findFreeCorePort = [] { return std::optional<int>(8001); },
            .databaseKey = "test key",
            .quit = [this](int code) { exitCode = code; },
            .endOnTerminationSignals = endOnTerminationSignals,
            .appLinks = r->links,
        };
        r->startup = std::make_unique<Startup>(
            config(), std::move(services),
            [this, r](ProviderContainer& container) -> QCoro::Task<QWidget*> {
                events.push_back("root view");
                // The hook runs before the view exists: r->rootView is still null in it, while the
                // container and the channel are ready for use.
                if (atRootView) {
                    atRootView(container, *r);
                }
                // Made without a parent; the main window takes it as its central widget and from
                // then on deletes it.
                r->rootView = new ContainerReadingView(container, rootViewReadAtEnd);
                co_return r->rootView;
            });
        return run;
    }
    // The loopback address keeps API requests of a run on this machine.
    static Config config() {
        Config c;
        c.apiBaseUrl = "https://127.0.0.1:9";
        return c;
    }
    QString supportPath() const { return m_folder.filePath(QStringLiteral("support")); }
    // Opens the store by its path and not through a run's container, so it can also be used before
    // a run and after its end.
    std::shared_ptr<SharedPreferences> storedPreferences() const {
        return SharedPreferences::open(SharedPreferences::filePathIn(supportPath()));
    }
    // Puts a preference file in place ahead of a start. The support folder may not exist yet,
    // hence mkpath, and the file is flushed and closed as it goes out of scope.
    void storePreferences(const QByteArray& json) const {
        QDir().mkpath(supportPath());
        QFile file(QDir(supportPath()).filePath(QString::fromLatin1(PreferenceFile::fileName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    QTemporaryDir m_folder;
    // Stands still unless a test advances it, which is why a date stored during a run can be
    // compared for equality with the time read afterwards.
    TestClock clock;
    std::vector<std::string> events;
    std::optional<std::string> coreFailure;
    std::optional<int> exitCode;
    std::optional<std::string> rootViewReadAtEnd;
    // The desktop's proxy setting of the run; a RecordingProxyManager when not given.
    std::function<std::unique_ptr<CustomProxyManager>(std::shared_ptr<SharedPreferencesRepository>)>
        desktopProxy;
    bool endOnTerminationSignals = false;
    // Runs when the root view is made.
    std::function<void(ProviderContainer&, Run&)> atRootView;
};

TEST_F(StartupTest, AFirstStartCompletesTheConfigurationAndRecordsTheInstallation) {
    auto run = makeRun();
    runTask(run->startup->run());

    ProviderContainer& container = *run->startup->container();
    // The client id depends on the device id: "abc" gives 756227931 here, and a missing one gives
    // the placeholder checked in WithoutADeviceIdTheClientIdIsThePlaceholder.
    EXPECT_EQ(container.read(configProvider)->clientId, "756227931");
    EXPECT_EQ(container.read(configProvider)->deviceId, "abc");
    EXPECT_EQ(container.read(packageInfoProvider)->version, "1.0.0");
    EXPECT_EQ(container.read(desktopAppManagerProvider).get(), run->startup->desktopAppManager());
    // Everything the settings need is in the container.
    EXPECT_EQ(container.read(settingsNotifierProvider)->state().socksProxyPort(), "10810");

    const auto preferences = storedPreferences();
    const std::int64_t start = clock.nowMilliseconds();
    // Two dates are kept, one under a key that ends in the version and one for the installation as
    // a whole. On a first start they are equal; LaterStartsWriteOnlyTheDateOfANewVersion shows
    // them part.
    EXPECT_EQ(preferences->getInt("installationDate_1.0.0"), start);
    EXPECT_EQ(preferences->getInt(PreferenceKeys::installationDate), start);

    // A copy: the calls are handed out by value.
    const auto calls = run->channel->callsOf("initializeCore");
    ASSERT_EQ(calls.size(), 1u);
    const auto& arguments = calls[0].arguments;
    EXPECT_EQ(arguments.at("port"), "8001");
    EXPECT_EQ(arguments.at("directory"), supportPath().toStdString());
    // The log goes to the user's state folder, apart from the data.
    EXPECT_EQ(arguments.at("logDirectory"), QDir(qEnvironmentVariable("XDG_STATE_HOME"))
                                                .filePath(QCoreApplication::applicationName())
                                                .toStdString());
    EXPECT_EQ(arguments.at("environment"), "production");
    for (const char* file : {"geoip.dat", "geosite.dat"}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(supportPath()).filePath(QString::fromLatin1(file))))
            << file;
    }
    // The window does not wait for the data files and the core.
    EXPECT_TRUE(run->windowShownAtCoreStart);
    EXPECT_EQ(run->startup->desktopAppManager()->window()->centralWidget(), run->rootView);
    EXPECT_EQ(run->reporter->options()->environment, "production");
    EXPECT_TRUE(run->reporter->reports().empty());
}

// The home screen is made before the data files are copied (a first start copies megabytes); a
// core start asked for meanwhile waits for the copy, since a core reads the files, while a call
// that starts no core goes through at once.
TEST_F(StartupTest, TheRootViewComesBeforeTheDataFilesAndCoreStartsWaitForThem) {
    const QString geoip = QDir(supportPath()).filePath(QStringLiteral("geoip.dat"));
    std::optional<bool> filesAtRootView;
    std::vector<bool> filesAtCoreStarts;
    // The starting values are the opposite of what is expected, 1 against 0 and 0 against 1, so
    // the test fails if the hook never runs.
    std::size_t startsAtRootView = 1;
    std::size_t checksAtRootView = 0;
    atRootView = [&](ProviderContainer& container, Run& r) {
        filesAtRootView = QFileInfo::exists(geoip);
        // Notes whether the file exists at the moment a start reaches the fake, not when it was
        // asked for; the difference between the two is what this test is about.
        r.channel->setHandler("startVpn", [&](const VpnChannel::Arguments&) {
            filesAtCoreStarts.push_back(QFileInfo::exists(geoip));
            return QVariant();
        });
        // The calls go through the container's channel, which holds core starts back, while the
        // counts are read from the fake behind it, which shows what was let through.
        const auto channel = container.read(vpnChannelProvider);
        // The call is spawned and not waited for: the hook has to return so that the start can go
        // on to the copying this very call waits for.
        spawnGuarded(channel->invoke("startVpn", {}));
        spawnGuarded(channel->invoke("connectedVpn", {}));
        startsAtRootView = r.channel->callsOf("startVpn").size();
        checksAtRootView = r.channel->callsOf("connectedVpn").size();
    };
    auto run = makeRun();
    runTask(run->startup->run());
    // Gives the call that was held back its turn in the event loop in case it has not gone through
    // when run() ends.
    processEvents();
    EXPECT_EQ(filesAtRootView, std::optional(false));
    EXPECT_EQ(startsAtRootView, 0u);
    EXPECT_EQ(checksAtRootView, 1u);
    EXPECT_EQ(filesAtCoreStarts, std::vector<bool>{true});
}

TEST_F(StartupTest, LaterStartsWriteOnlyTheDateOfANewVersion) {
    // The temporary Run lives to the end of this statement, so it outlasts runTask and is gone,
    // with its stores, before the next start opens the same folder.
    runTask(makeRun("1.0.0")->startup->run());
    const std::int64_t first = clock.nowMilliseconds();

    clock.advance(std::chrono::hours(1));
    runTask(makeRun("1.0.0")->startup->run());
    EXPECT_EQ(storedPreferences()->getInt("installationDate_1.0.0"), first);
    EXPECT_EQ(storedPreferences()->getInt(PreferenceKeys::installationDate), first);

    clock.advance(std::chrono::hours(1));
    // Two hours after the first start a new version adds its own key with the present time; the
    // 1.0.0 date and the overall date keep the first start's time.
    runTask(makeRun("1.1.0")->startup->run());
    const auto preferences = storedPreferences();
    EXPECT_EQ(preferences->getInt("installationDate_1.0.0"), first);
    EXPECT_EQ(preferences->getInt("installationDate_1.1.0"), clock.nowMilliseconds());
    EXPECT_EQ(preferences->getInt(PreferenceKeys::installationDate), first);
}

TEST_F(StartupTest, WithoutADeviceIdTheClientIdIsThePlaceholder) {
    auto run = makeRun("1.0.0", std::nullopt);
    runTask(run->startup->run());
    const auto config = run->startup->container()->read(configProvider);
    EXPECT_EQ(config->clientId, "clientID");
    EXPECT_EQ(config->deviceId, std::nullopt);
}

TEST_F(StartupTest, TheAdvertisingServiceIsInitialisedOnceBeforeOrAfter) {
    struct Case {
        const char* what;
        std::optional<QByteArray> preferences;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"flag true",
         QByteArray(R"({"skarnelio.ad_mob_initialized": true})"),
         {"advertising", "channel", "root view"}},
        {"flag false",
         QByteArray(R"({"skarnelio.ad_mob_initialized": false})"),
         {"channel", "root view", "advertising"}},
        {"flag absent", std::nullopt, {"channel", "root view", "advertising"}},
    };
    // The flag decides the place of the advertising service: stored as true, it comes before the
    // channel; false or absent, it comes after the root view. Both ways it is initialised once.
    for (const Case& c : cases) {
        // The cases share one folder, and "flag absent" holds only if nothing the runs before it
        // stored is left. The previous Run ended with its loop pass, so its files are no longer in
        // use.
        QDir(supportPath()).removeRecursively();
        if (c.preferences) {
            storePreferences(*c.preferences);
        }
        events.clear();
        auto run = makeRun();
        bool containerBuiltAtAdvertising = true;
        // Replaces the hook set by makeRun, so it has to record the event itself as well as look
        // for the container.
        run->advertising->onInitialize = [&] {
            events.push_back("advertising");
            containerBuiltAtAdvertising = run->startup->container() != nullptr;
        };
        runTask(run->startup->run());
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(run->advertising->initializeCalls(), 1) << c.what;
        // Expects false for "flag true" alone, where the service is initialised before there is a
        // container; the other two cases expect true.
        EXPECT_EQ(containerBuiltAtAdvertising, std::string(c.what) != "flag true") << c.what;
    }
}

// The advertising service of the run shows its ads on the navigator the application view attaches
// itself to, and the maker's addresses reach the screens.
TEST_F(StartupTest, TheAdvertisingServiceShowsOnTheViewsNavigator) {
    auto run = makeRun();
    runTask(run->startup->run());
    ProviderContainer& container = *run->startup->container();
    EXPECT_EQ(container.read(advertisingRepositoryProvider).get(), run->advertising.get());
    EXPECT_EQ(run->advertising->navigator(), container.read(navigatorKeyProvider));
    EXPECT_NO_THROW(container.read(makerLinksProvider));
}

TEST_F(StartupTest, AFailedCoreStartIsReportedOnceAndShownInTheWindow) {
    coreFailure = "the core did not start";
    auto run = makeRun();
    LogCapture log;
    // bootstrap and not run(): it takes the failure, logs and reports it and puts the failure view
    // in the window, so the task ends normally.
    runTask(bootstrap(*run->startup));

    EXPECT_EQ(log.matching(LogLevel::Severe).size(), 1u) << log.dump();
    ASSERT_EQ(run->reporter->reports().size(), 1u);
    EXPECT_NE(run->reporter->reports()[0].error.find("the core did not start"), std::string::npos);
    EXPECT_EQ(run->rootView, nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "root view"), 0);
    EXPECT_EQ(run->advertising->initializeCalls(), 0);
    const auto preferences = storedPreferences();
    // No date is stored when the core fails, so the next start that succeeds still counts as the
    // first.
    EXPECT_FALSE(preferences->containsKey("installationDate_1.0.0"));
    EXPECT_FALSE(preferences->containsKey(PreferenceKeys::installationDate));

    auto* failure = qobject_cast<StartupFailureView*>(
        run->startup->desktopAppManager()->window()->centralWidget());
    // The cast gives null for any other central widget, so this has to stop the test before
    // failure is used.
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->findChild<QLabel*>(QStringLiteral("startupFailureMessage"))
                    ->text()
                    .contains(QStringLiteral("the core did not start")));
    // bootstrap leaves its handler installed for the whole process. It is taken out before the run
    // it belongs to is destroyed, so later tests do not call into it.
    GuardedZone::installHandler(nullptr);
}

TEST_F(StartupTest, AnUncaughtErrorLaterInTheRunLandsInTheLogAndTheReporter) {
    auto run = makeRun();
    runTask(bootstrap(*run->startup));
    ASSERT_NE(run->rootView, nullptr);
    const auto inMemoryLog = run->startup->container()->read(debugOverlayRepositoryProvider);
    // The start has written to this log too; lines from this index on belong to the error thrown
    // below.
    const std::size_t before = inMemoryLog->size();

    // Thrown from the event loop after bootstrap has returned, so no task is there to catch it and
    // it has to come through the guarded zone.
    QTimer::singleShot(0, [] { throw StateError("timer went wrong"); });
    ASSERT_TRUE(runUntil([&] { return !run->reporter->reports().empty(); }));

    const auto lines = inMemoryLog->lines();
    std::vector<std::string> severe;
    for (std::size_t i = before; i < lines.size(); ++i) {
        if (lines[i].starts_with("[] SEVERE: ")) {
            severe.push_back(lines[i]);
        }
    }
    ASSERT_EQ(severe.size(), 1u);
    EXPECT_TRUE(severe[0].ends_with(": StateError: timer went wrong")) << severe[0];
    const auto& report = run->reporter->reports().back();
    EXPECT_EQ(report.error, "StateError: timer went wrong");
    // Every report carries the in-memory log as it is when the report is made.
    ASSERT_EQ(report.attachments.size(), 1u);
    EXPECT_EQ(report.attachments[0].first, QStringLiteral("messages.log"));
    EXPECT_TRUE(report.attachments[0].second.contains("[] SEVERE: "));
    EXPECT_EQ(run->reporter->attachments()[0].type, QStringLiteral("event.attachment"));
    GuardedZone::installHandler(nullptr);
}

// A network failure that nothing handled is no fault of the program: it lands in the log as a
// warning, and the crash reports stay for the faults; a fault thrown after it is still reported.
TEST_F(StartupTest, AnUncaughtNetworkFailureIsLoggedNotReported) {
    auto run = makeRun();
    runTask(bootstrap(*run->startup));
    ASSERT_NE(run->rootView, nullptr);
    const auto inMemoryLog = run->startup->container()->read(debugOverlayRepositoryProvider);
    const std::size_t before = inMemoryLog->size();
    const std::size_t reportsBefore = run->reporter->reports().size();

    // Each error gets a timer of its own, because a throw ends the callback it happens in.
    for (const auto kind : {HttpError::Kind::ConnectionError, HttpError::Kind::ConnectionTimeout,
                            HttpError::Kind::ReceiveTimeout, HttpError::Kind::BadResponse}) {
        QTimer::singleShot(0, [kind] { throw HttpError(kind, "no answer from the mirror"); });
    }
    // This fault doubles as the signal to stop waiting, since the network failures bring no report
    // to wait for.
    QTimer::singleShot(0, [] { throw std::logic_error("an index out of its list"); });
    ASSERT_TRUE(runUntil([&] { return run->reporter->reports().size() > reportsBefore; }));
    // Lets timers that have not fired yet do so, so that a wrongly reported network failure would
    // show in the exact count below.
    processEvents();

    ASSERT_EQ(run->reporter->reports().size(), reportsBefore + 1);
    EXPECT_NE(run->reporter->reports().back().error.find("an index out of its list"),
              std::string::npos);
    const auto lines = inMemoryLog->lines();
    // Counts the lines added since bootstrap that have the given level prefix and contain the
    // text. Four failures thrown give four warnings and no severe line.
    const auto count = [&](const std::string& start, const std::string& text) {
        return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                             [&](const std::string& line) {
                                 return line.starts_with(start) &&
                                        line.find(text) != std::string::npos;
                             });
    };
    EXPECT_EQ(count("[] WARNING: ", "no answer from the mirror"), 4);
    EXPECT_EQ(count("[] SEVERE: ", "no answer from the mirror"), 0);
    EXPECT_EQ(count("[] SEVERE: ", "an index out of its list"), 1);
    GuardedZone::installHandler(nullptr);
}

TEST_F(StartupTest, ExitResetsTheCoresNetworkSettingsThenQuits) {
    auto run = makeRun();
    runTask(run->startup->run());
    runTask(run->startup->desktopAppManager()->exitApp());
    ASSERT_NE(run->systemProxy, nullptr);
    EXPECT_EQ(run->systemProxy->requests(),
              std::vector<RecordingProxyManager::Request>{{std::nullopt}});
    // The exit asks the core once to reset its network settings. stopVpn stays at zero, as this
    // run never connected.
    EXPECT_EQ(run->channel->callsOf("resetNetworkSettings").size(), 1u);
    EXPECT_EQ(run->channel->callsOf("stopVpn").size(), 0u);
    EXPECT_EQ(exitCode, 0);
}

// A run killed while connected left the desktop pointed at its local proxy, with the user's own
// settings kept in its preferences: the next start puts them back before its window shows.
TEST_F(StartupTest, AProxyLeftByAKilledRunIsPutBackBeforeTheWindowShows) {
    DesktopKeyfile desktop;
    const QString root = QStringLiteral("org.gnome.system.proxy");
    const QString mode = QStringLiteral("mode");
    const QString pac = QStringLiteral("autoconfig-url");
    // The inner quotes belong to the value: the keyfile holds settings in their text form, where a
    // string is quoted.
    ASSERT_TRUE(DesktopKeyfile::set(root, mode, QStringLiteral("'auto'")));
    ASSERT_TRUE(DesktopKeyfile::set(root, pac, QStringLiteral("'http://wpad.example/proxy.pac'")));
    const auto repository = [](std::shared_ptr<SharedPreferences> store) {
        return std::make_shared<SharedPreferencesRepository>(
            std::move(store), std::make_shared<FakeDataProtection>());
    };
    // No run has made the folder yet, and the manager below has to leave the user's settings in a
    // store there for the real run to find.
    QDir().mkpath(supportPath());
    {
        // Stands in for the killed run: the manager goes out of scope without undoing the proxy,
        // as the 'manual' mode checked after the block confirms.
        GnomeProxyManager killedRun(repository(storedPreferences()));
        runTask(killedRun.setAsSystemProxy(10811, std::nullopt));
    }
    ASSERT_EQ(DesktopKeyfile::get(root, mode), "'manual'");

    desktopProxy = [](std::shared_ptr<SharedPreferencesRepository> preferences) {
        return std::make_unique<GnomeProxyManager>(std::move(preferences));
    };
    std::optional<std::string> modeAtShow;
    // Made before the run so that it catches the first show. Reading the mode inside the hook
    // proves the order; a check after the run would also pass if the settings were put back late.
    FirstFrame shown([&] { modeAtShow = DesktopKeyfile::get(root, mode); });
    LogCapture log;
    auto run = makeRun();
    runTask(run->startup->run());
    ASSERT_TRUE(runUntil([&] { return modeAtShow.has_value(); }));
    EXPECT_EQ(modeAtShow, "'auto'");
    EXPECT_EQ(DesktopKeyfile::get(root, pac), "'http://wpad.example/proxy.pac'");
    // In the run's own log, which the developer page shows.
    const auto lines = run->startup->container()->read(debugOverlayRepositoryProvider)->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("put back before the window showed") !=
                                       std::string::npos;
                            }),
              1)
        << log.dump();
    // Once put back, the kept settings are dropped. The mode has gone from 'auto' to 'manual' and
    // back, and there is nothing left for a later start to restore.
    EXPECT_FALSE(
        run->startup->container()->read(customProxyManagerProvider)->keepsDesktopSettings());
}

// SIGTERM, SIGINT and SIGHUP end the run as closing the window does: the system settings are
// reset and the run quits with code 0.
TEST_F(StartupTest, ATerminationSignalEndsTheRunAsClosingTheWindowDoes) {
    endOnTerminationSignals = true;
    for (const int number : TerminationSignals::handled) {
        // One fixture serves all the signals: a code left from the previous pass would end the
        // wait below at once.
        exitCode.reset();
        auto run = makeRun();
        runTask(run->startup->run());
        // raise() returns after the signal was delivered, but the run ends through the event loop,
        // so the result has to be waited for. Without the run's handler the default action would
        // end the test process.
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); })) << number;
        EXPECT_EQ(exitCode, 0) << number;
        EXPECT_FALSE(run->startup->desktopAppManager()->window()->isVisible()) << number;
        ASSERT_NE(run->systemProxy, nullptr);
        EXPECT_EQ(run->systemProxy->requests(),
                  std::vector<RecordingProxyManager::Request>{{std::nullopt}})
            << number;
        EXPECT_EQ(run->channel->callsOf("resetNetworkSettings").size(), 1u) << number;
    }
}

// The end of the run takes the window with the root view down while the root container, which the
// view reads as it goes, still lives; then the container, and with it the database and the
// preference store, which have written everything by then.
TEST_F(StartupTest, TheEndOfTheRunTakesTheWindowDownBeforeTheContainer) {
    auto run = makeRun();
    runTask(run->startup->run());
    // Valid until the startup is reset; after that the test uses just the weak pointers and the
    // QPointer.
    ProviderContainer& container = *run->startup->container();
    const QPointer<QMainWindow> window = run->startup->desktopAppManager()->window();
    // Weak pointers watch the objects without keeping them alive. A shared_ptr held here would
    // itself stop them from going with the container.
    const std::weak_ptr<Database> database = container.read(databaseProvider);
    const std::weak_ptr<SharedPreferences> preferences = container.read(sharedPreferencesProvider);
    const std::weak_ptr<AppLinks> links = run->links;
    // Drops the test's own share, so that the links expire when the startup lets go of them.
    run->links.reset();

    run->startup.reset();
    EXPECT_EQ(rootViewReadAtEnd, "756227931");
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(database.expired());
    EXPECT_TRUE(preferences.expired());
    EXPECT_TRUE(links.expired());
    // Read from the file again after the stores are gone, which shows that the date was written
    // out before the end.
    EXPECT_EQ(storedPreferences()->getInt(PreferenceKeys::installationDate),
              clock.nowMilliseconds());
}

// The theme, its palette and its faces are in place before the window first shows, so its first
// frame is already on the page background.
TEST_F(StartupTest, TheWindowsFirstFrameIsInTheTheme) {
    FirstFrame first;
    auto run = makeRun();
    runTask(run->startup->run());
    ASSERT_FALSE(first.image.isNull());
    const QString folder = testBuildPath(u"/test-output/startup");
    QDir().mkpath(folder);
    EXPECT_TRUE(first.image.save(folder + QStringLiteral("/first_frame.png")));
    EXPECT_EQ(first.image.size(), QSize(800, 700));
    // Near the top left corner, in the centre of the 800 by 700 window, and near the bottom right
    // corner. The root view is not in place at the first show, so the background is seen at all
    // three.
    for (const QPoint point : {QPoint(10, 10), QPoint(400, 350), QPoint(790, 690)}) {
        EXPECT_EQ(first.image.pixel(point), AppColors::pageBackground) << point.x();
    }
    EXPECT_TRUE(QApplication::font().families().contains(QStringLiteral("Lato")));
}

// A later launch's request brings the window back to the front with the focus.
TEST_F(StartupTest, ALaterLaunchRaisesTheWindow) {
    auto run = makeRun();
    runTask(run->startup->run());
    QMainWindow* window = run->startup->desktopAppManager()->window();
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must have the focus first: if the main window were still active, the check
    // after the request would pass without it.
    ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == &other; }));

    run->links->requestActivation();
    EXPECT_TRUE(runUntil([&] { return QApplication::activeWindow() == window; }));
    EXPECT_EQ(run->startup->container()->read(appLinksProvider).get(), run->links.get());
}

}  // namespace
