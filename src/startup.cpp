#include "startup.h"

#include "data_files_gated_channel.h"

#include <exception>
#include <string>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/read_if_provided.h"
#include "core/app/config.h"
#include "core/model/enum_names.h"
#include "core/navigation/navigation_keys.h"
#include "core/navigation/tell_when_shown.h"
#include "core/repository/database_file_kept_notice.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/share_service.h"
#include "core/system/custom_proxy_manager.h"
#include "core/utils/connectivity_provider.h"
#include "core/utils/device_information_provider.h"
#include "core/utils/dns_resolver_provider.h"
#include "core/utils/lan_address_provider.h"
#include "core/utils/share_link/own_link_codec_provider.h"
#include "core/utils/utils.h"
#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/reporting_proxy_manager.h"
#include "feature/developer/auth_debug_portal_notifier.h"
#include "feature/developer/debug_overlay_repository.h"
#include "feature/developer/log_line.h"
#include "feature/geo_data/geo_release_source.h"
#include "feature/server_forms/vpn_server_form_providers.h"
#include "feature/start_button/start_button_state.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/app_links_provider.h"
#include "platform/linux/termination_signals.h"
#include "shared_channel/native_core_providers.h"
#include "view/links/desktop_url_opener.h"
#include "view/share/desktop_share_service.h"
#include "view/theme/light_theme.h"

namespace {

const Logger& startupLog() {
    return Logger::get("Startup");
}

constexpr const char* crashReportFolder = "crash_reports";

// A platform service the run was given; one it lacks stays without a value.
template <class T>
void overrideIfGiven(ProviderContainer& container, const Provider<T>& provider,
                     const std::function<std::unique_ptr<T>()>& create) {
    if (create) {
        container.overrideWith(
            provider, [create](ProviderContainer&) { return std::shared_ptr<T>(create()); });
    }
}

QCoro::Task<void> setUpMessaging(std::shared_ptr<CloudMessagingRepository> messaging) {
    co_await messaging->getToken();
    co_await messaging->requestPermission();
    co_await messaging->listenForMessages();
}

// Start-up initialises the advertising service once, before the container or after the root view.
QCoro::Task<void> initializeAdvertising(std::shared_ptr<AdvertisingRepository> advertising,
                                        bool now) {
    if (!advertising || !now) {
        co_return;
    }
    co_await advertising->initialize();
}

// Hashing and copying the data files takes long enough to hold back the window's first frame, so it
// runs off the UI thread; its typed error is rethrown here.
QCoro::Task<void> copyRequiredFiles(QString assetsPath, QString applicationSupportPath) {
    auto copied = QtConcurrent::run([assetsPath, applicationSupportPath]() -> std::exception_ptr {
        try {
            Utils::copyRequiredFilesToAppFolders(assetsPath, applicationSupportPath);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    const std::exception_ptr failure = co_await copied;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// One turn of the event loop, in which the window shows (it is shown by a zero timer made before).
QCoro::Task<void> nextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

}  // namespace

Startup::Startup(Config config, StartupServices services, RootViewBuilder builder)
    : m_config(std::move(config)), m_services(std::move(services)), m_builder(std::move(builder)) {}

Startup::~Startup() {
    m_life.end();
    // The root view reads the container while it goes, so the window goes first; then the
    // container closes the database and stops the core; the manager, shared with the container,
    // goes last.
    if (m_desktop) {
        m_desktop->destroyWindow();
    }
    m_logSubscription = Subscription();
    m_container.reset();
    m_terminationSignals.reset();
}

QCoro::Task<void> Startup::run() {
    // The run may end while a step waits (a termination signal, the window's exit); what resumes
    // after this object went touches none of its members.
    const LifeToken::Watch alive = m_life.watch();
    // The theme before the window, so that its first frame is already drawn in it; the root view
    // changes the language to the one of the settings.
    lightTheme().install(*qApp, InterfaceLanguage::code());
    // The window first, so that it shows while the rest starts.
    m_desktop = std::make_shared<DesktopAppManager>(DesktopAppManager::Dependencies{
        .startButtonState = *m_startButtonState,
        .tray = m_services.createTray ? m_services.createTray() : nullptr,
        .trayIconPath =
            QDir(m_services.folders->assetsPath()).filePath(QStringLiteral("skarnelio_logo.svg")),
        .resetSystemSettings = [this] { return resetSystemSettings(); },
        .quit = m_services.quit,
        .resetBound = m_services.resetBound,
    });
    co_await m_desktop->init();
    if (alive.expired()) {
        co_return;
    }
    endOnTerminationSignals();
    if (m_services.appLinks) {
        QObject::connect(m_services.appLinks.get(), &AppLinks::activationRequested, m_desktop.get(),
                         &DesktopAppManager::raiseWindow);
    }

    const QString supportPath = m_services.folders->applicationSupportPath();
    // Made now, so that a failure of the steps before its initialisation is kept for later.
    *m_crashReporter = m_services.createCrashReporter(
        QDir(supportPath).filePath(QString::fromLatin1(crashReportFolder)));
    Utils::verifySharedPreferenceFileHealth(supportPath);

    const auto preferences = SharedPreferences::open(SharedPreferences::filePathIn(supportPath));
    auto repairing = repairSystemProxy(preferences);
    co_await std::move(repairing);
    if (alive.expired()) {
        co_return;
    }

    const PackageInfo packageInfo = m_services.packageInfo;

    const auto notifications = m_services.createLocalNotifications();
    co_await notifications->initialize();
    if (alive.expired()) {
        co_return;
    }

    auto deviceId = co_await m_services.deviceIdentifier->deviceId();
    if (alive.expired()) {
        co_return;
    }
    m_config.setDeviceId(std::move(deviceId));

    const auto messaging = m_services.createCloudMessaging();
    spawnGuarded(setUpMessaging(messaging));

    const std::int64_t startTime = m_services.clock.nowMilliseconds();
    const std::string versionKey =
        std::string(PreferenceKeys::updateInstallationDatePrefix) + packageInfo.version;

    const auto analytics = m_services.createAnalytics ? m_services.createAnalytics() : nullptr;

    const auto advertising = m_services.createAdvertising
                                 ? m_services.createAdvertising(versionKey, preferences)
                                 : nullptr;

    bool adsInitializedEarly = false;
    try {
        adsInitializedEarly =
            preferences->getBool(PreferenceKeys::adMobInitialized).value_or(false);
    } catch (const TypeError& error) {
        startupLog().warning("The advertising flag is not a truth value; taken as false", error);
    }
    co_await initializeAdvertising(advertising, adsInitializedEarly);
    if (alive.expired()) {
        co_return;
    }

    buildContainer(supportPath, preferences, notifications, messaging, analytics, advertising);
    if (m_systemProxyRepairFailed) {
        spawnGuarded(tellWhenShown(
            m_container->read(scaffoldMessengerKeyProvider), m_services.clock,
            [](const AppLocalizations& texts) { return texts.desktopProxyNotRestored(); }));
    }

    const auto reporter = *m_crashReporter;
    CrashReporter::Options reporting{std::string(enumName(m_config.environment)),
                                     m_services.crashReporterDsn};
    co_await reporter->initialize(std::move(reporting));
    if (alive.expired()) {
        co_return;
    }

    const auto inMemoryLog = m_container->read(debugOverlayRepositoryProvider);
    reporter->addAttachment({QStringLiteral("messages.log"), QStringLiteral("event.attachment"),
                             [inMemoryLog] { return inMemoryLog->allLogs(); }});

    initLogger();
    // Only now does a record reach the run's log.
    if (m_systemProxyRepair) {
        if (m_systemProxyRepairFailed) {
            startupLog().warning(*m_systemProxyRepair);
        } else {
            startupLog().info(*m_systemProxyRepair);
        }
    }

    // The window shows now, while the rest starts. The core's socket needs no data files; the
    // home screen needs the socket.
    co_await nextTurn();
    if (alive.expired()) {
        co_return;
    }
    const auto core = m_container->read(nativeAppCoreProvider);
    std::string environment(enumName(Environment::production));
    co_await core->initialize(std::move(environment));
    if (alive.expired()) {
        co_return;
    }

    recordInstallationDates(*preferences, versionKey, startTime);

    QWidget* rootView = co_await m_builder(*m_container);
    m_desktop->setRootView(rootView);

    // After the home screen has painted: a first start copies megabytes. Until the copy has
    // ended the channel holds back every core start, since a core reads the files.
    std::exception_ptr copyFailure;
    try {
        auto copying = copyRequiredFiles(m_services.folders->assetsPath(), supportPath);
        co_await std::move(copying);
    } catch (...) {
        copyFailure = std::current_exception();
    }
    if (alive.expired()) {
        co_return;
    }
    m_dataFilesInPlace = true;
    if (m_gatedChannel) {
        m_gatedChannel->open();
    }
    if (copyFailure) {
        std::rethrow_exception(copyFailure);
    }

    co_await initializeAdvertising(advertising, !adsInitializedEarly);
}

void Startup::buildContainer(const QString& applicationSupportPath,
                             std::shared_ptr<SharedPreferences> preferences,
                             std::shared_ptr<LocalNotificationService> notifications,
                             std::shared_ptr<CloudMessagingRepository> messaging,
                             std::shared_ptr<AnalyticsRepository> analytics,
                             std::shared_ptr<AdvertisingRepository> advertising) {
    m_container = std::make_unique<ProviderContainer>();
    ProviderContainer& c = *m_container;
    c.overrideWithValue(configProvider, std::make_shared<Config>(m_config));
    c.overrideWithValue(startButtonStateProvider, m_startButtonState);
    c.overrideWithValue(sharedPreferencesProvider, std::move(preferences));
    c.overrideWithValue(packageInfoProvider, std::make_shared<PackageInfo>(m_services.packageInfo));
    c.overrideWithValue(localNotificationProvider, std::move(notifications));
    c.overrideWithValue(cloudMessagingRepositoryProvider, std::move(messaging));
    if (advertising) {
        // Ads show on the application view's navigator once the view has attached it.
        advertising->setNavigationContext(c.read(navigatorKeyProvider));
        c.overrideWithValue(advertisingRepositoryProvider, std::move(advertising));
    }
    if (analytics) {
        c.overrideWithValue(analyticsRepositoryProvider, std::move(analytics));
    }
    c.overrideWithValue(desktopAppManagerProvider, m_desktop);
    if (m_services.appLinks) {
        c.overrideWithValue(appLinksProvider, m_services.appLinks);
    }
    if (m_services.createApplicationState) {
        c.overrideWith(
            applicationStateSourceProvider,
            [create = m_services.createApplicationState](ProviderContainer&) { return create(); });
    }
    if (m_services.createStoreReview) {
        c.overrideWith(storeReviewServiceProvider, [create = m_services.createStoreReview](
                                                       ProviderContainer&) { return create(); });
    }
    c.overrideWithValue(makerLinksProvider, std::make_shared<MakerLinks>(m_services.makerLinks));

    // The other values only start-up can make: they need the folder, a key or the platform.
    c.overrideWithValue(crashReporterProvider, *m_crashReporter);
    c.overrideWithValue(httpRepositoryOptionsProvider,
                        std::make_shared<HttpRepository::Options>(m_services.http));
    c.overrideWithValue(warpRepositoryOptionsProvider,
                        std::make_shared<WarpRepository::Options>(m_services.warp));
    c.overrideWithValue(geoReleaseSourceProvider,
                        std::make_shared<GeoReleaseSource>(
                            GeoReleaseSource{.apiBase = m_services.geoReleaseApiBase}));
    c.overrideWithValue(serverListSourceProvider,
                        std::make_shared<ServerListSource>(m_services.serverList));
    c.overrideWith(dataProtectionProvider,
                   [create = m_services.createDataProtection](ProviderContainer&) {
                       return std::shared_ptr<DataProtection>(create());
                   });
    c.overrideWithValue(appUpdaterOptionsProvider,
                        std::make_shared<AppUpdaterNotifier::Options>(m_services.appUpdate));
    c.overrideWith(appUpdaterProvider, [](ProviderContainer& container) {
        return std::shared_ptr<AppUpdater>(container.read(appUpdaterNotifierProvider));
    });
    c.overrideWithValue(urlOpenerProvider,
                        std::shared_ptr<UrlOpener>(std::make_shared<DesktopUrlOpener>()));
    c.overrideWithValue(ownLinkCodecProvider, std::make_shared<OwnLinkCodec>(m_services.linkKey));
    c.overrideWith(shareServiceProvider, [](ProviderContainer& container) {
        return std::make_shared<DesktopShareService>(container.read(scaffoldMessengerKeyProvider));
    });
    c.overrideWith(dnsResolverProvider,
                   [create = m_services.createDnsResolver](ProviderContainer&) {
                       return std::shared_ptr<DnsResolver>(create());
                   });
    if (m_services.createProxyManager) {
        c.overrideWith(customProxyManagerProvider, [create = m_services.createProxyManager](
                                                       ProviderContainer& container) {
            return std::shared_ptr<CustomProxyManager>(std::make_shared<ReportingProxyManager>(
                create(container.read(sharedPreferencesRepositoryProvider)),
                container.read(scaffoldMessengerKeyProvider)));
        });
    }
    overrideIfGiven(c, connectivityProvider, m_services.createConnectivity);
    overrideIfGiven(c, deviceInformationProvider, m_services.createDeviceInformation);
    overrideIfGiven(c, lanAddressProvider, m_services.createLanAddress);
    overrideIfGiven(c, portOwnerFinderProvider, m_services.createPortOwnerFinder);
    overrideIfGiven(c, processKillerProvider, m_services.createProcessKiller);
    c.overrideWithValue(developerAccessCodeProvider,
                        std::make_shared<std::string>(m_services.developerAccessCode));
    const std::filesystem::path supportFolder = applicationSupportPath.toStdString();
    // A database file kept aside as unreadable is named to the user in the window.
    auto tellFileKept = [messenger = c.read(scaffoldMessengerKeyProvider),
                         &clock = m_services.clock](const std::filesystem::path& kept) {
        spawnGuarded(tellDatabaseFileKept(messenger, clock,
                                          QString::fromStdString(kept.filename().string())));
    };
    auto database = makeApplicationDatabase([supportFolder] { return supportFolder; },
                                            m_services.databaseKey, std::move(tellFileKept));
    // Keyed on a thread of its own while the window and the home screen are made, which the
    // key's derivation would otherwise hold up.
    database->openAhead();
    c.overrideWithValue(databaseProvider, std::move(database));
    c.overrideWith(vpnChannelProvider, [this, create = m_services.createVpnChannel](
                                           ProviderContainer& container) {
        m_gatedChannel = std::make_shared<DataFilesGatedChannel>(std::shared_ptr<VpnChannel>(create(
            *container.read(coreAccessProvider), container.read(alternativeServersProvider))));
        if (m_dataFilesInPlace) {
            m_gatedChannel->open();
        }
        return std::shared_ptr<VpnChannel>(m_gatedChannel);
    });
    c.overrideWith(nativeAppCoreProvider, [this, directory = applicationSupportPath.toStdString()](
                                              ProviderContainer& container) {
        return std::make_shared<NativeAppCore>(NativeAppCore::Dependencies{
            .channel = *container.read(vpnChannelProvider),
            .access = *container.read(coreAccessProvider),
            .directory = directory,
            .logDirectory = m_services.folders->logPath().toStdString(),
            .findFreePort = m_services.findFreeCorePort,
            .runningCorePort = m_services.runningCorePort,
        });
    });
}

void Startup::initLogger() {
    Logger::setRootLevel(LogLevel::All);
    // Records come from any thread, and the container is for the UI thread only: the log is read
    // from it once, here.
    const auto inMemoryLog = m_container->read(debugOverlayRepositoryProvider);
    m_logSubscription = Logger::listenToRecords(
        [inMemoryLog](const LogRecord& record) { inMemoryLog->add(formatLogLine(record)); });
}

void Startup::recordInstallationDates(SharedPreferences& preferences, const std::string& versionKey,
                                      std::int64_t startTime) const {
    try {
        if (!preferences.containsKey(versionKey)) {
            preferences.setInt(versionKey, startTime);
        }
        if (!preferences.containsKey(PreferenceKeys::installationDate)) {
            preferences.setInt(PreferenceKeys::installationDate, startTime);
        }
    } catch (const std::exception& error) {
        startupLog().warning("Recording the installation dates failed", error);
    }
}

QCoro::Task<void> Startup::resetSystemSettings() {
    if (!m_container) {
        co_return;
    }
    if (const auto systemProxy = readIfProvided(*m_container, customProxyManagerProvider)) {
        auto cleaning = systemProxy->cleanSystemProxy();
        co_await std::move(cleaning);
    }
    // Before the core was set up there is nothing to reset.
    if (!m_container->isAlive(vpnChannelProvider)) {
        co_return;
    }
    const auto channel = m_container->read(vpnChannelProvider);
    std::string method = "resetNetworkSettings";
    VpnChannel::Arguments noArguments;
    co_await channel->invoke(std::move(method), std::move(noArguments));
}

QCoro::Task<void> Startup::repairSystemProxy(std::shared_ptr<SharedPreferences> preferences) {
    // This is the user's one instance (main claims it first), and the cores of a run die with it:
    // no connection of ours runs now, unless a core that already runs was named.
    if (!m_services.createProxyManager || m_services.runningCorePort) {
        co_return;
    }
    const auto systemProxy =
        m_services.createProxyManager(std::make_shared<SharedPreferencesRepository>(
            std::move(preferences), m_services.createDataProtection()));
    if (!systemProxy->keepsDesktopSettings()) {
        co_return;
    }
    m_desktop->holdWindow();
    // A desktop whose settings service hangs does not keep the window away for long.
    QTimer::singleShot(m_services.resetBound, m_desktop.get(),
                       [desktop = m_desktop.get()] { desktop->releaseWindow(); });
    try {
        auto cleaning = systemProxy->cleanSystemProxy();
        co_await std::move(cleaning);
        m_systemProxyRepair =
            "An earlier run ended with the desktop pointed at its local proxy; the desktop's own "
            "proxy settings were put back before the window showed";
    } catch (const std::exception& error) {
        m_systemProxyRepairFailed = true;
        m_systemProxyRepair =
            "An earlier run ended with the desktop pointed at its local proxy; the desktop's own "
            "proxy settings could not be put back: " +
            describeError(error);
    }
    m_desktop->releaseWindow();
}

void Startup::endOnTerminationSignals() {
    if (!m_services.endOnTerminationSignals) {
        return;
    }
    m_terminationSignals = std::make_unique<TerminationSignals>();
    QObject::connect(m_terminationSignals.get(), &TerminationSignals::received, m_desktop.get(),
                     [desktop = m_desktop.get()](int signalNumber) {
                         startupLog().info("Signal " + std::to_string(signalNumber) +
                                           " received; the run ends as closing the window ends it");
                         spawnGuarded(desktop->exitApp());
                     });
}

void Startup::showFailure(const QString& message) {
    if (m_desktop && m_desktop->window()) {
        m_desktop->showStartupFailure(message);
    }
}
