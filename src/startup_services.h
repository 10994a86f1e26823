#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "base/async/clock.h"
#include "core/app/application_state_source.h"
#include "core/app/maker_links.h"
#include "core/app/package_info.h"
#include "core/deeplink/app_links.h"
#include "core/repository/data_protection.h"
#include "core/repository/http_repository.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/warp_repository.h"
#include "core/services/advertising_repository.h"
#include "core/services/analytics_repository.h"
#include "core/services/cloud_messaging_repository.h"
#include "core/services/crash_reporter.h"
#include "core/services/local_notification_service.h"
#include "core/services/store_review_service.h"
#include "core/syncing/server_list_source.h"
#include "core/system/custom_proxy_manager.h"
#include "core/system/port_owner_finder.h"
#include "core/system/process_killer.h"
#include "core/utils/application_folders.h"
#include "core/utils/connectivity.h"
#include "core/utils/device_identifier.h"
#include "core/utils/device_information.h"
#include "core/utils/dns_resolver.h"
#include "core/utils/lan_address.h"
#include "feature/app/ui/system_tray.h"
#include "feature/app_update/app_updater_notifier.h"
#include "shared_channel/alternative_servers.h"
#include "shared_channel/core_access.h"
#include "shared_channel/native_app_core.h"
#include "shared_channel/vpn_channel.h"

// What start-up is given to make the run's services: the platform's in the application
// (productionStartupServices), fakes in tests.
struct StartupServices {
    Clock& clock;
    std::unique_ptr<ApplicationFolders> folders;
    std::unique_ptr<DeviceIdentifier> deviceIdentifier;
    PackageInfo packageInfo;
    std::function<std::unique_ptr<SystemTray>()> createTray;
    std::function<std::unique_ptr<DataProtection>()> createDataProtection;
    std::function<std::unique_ptr<DnsResolver>()> createDnsResolver;
    // The connection's surroundings; a run without one does without it (no system proxy, no
    // network watch, no device description in the connection event).
    // The system proxy keeps the desktop's own settings in the run's preferences.
    std::function<std::unique_ptr<CustomProxyManager>(
        std::shared_ptr<SharedPreferencesRepository> preferences)>
        createProxyManager;
    std::function<std::unique_ptr<Connectivity>()> createConnectivity;
    std::function<std::unique_ptr<DeviceInformation>()> createDeviceInformation;
    // The LAN address of the drawer's proxy line; without one the line is not shown.
    std::function<std::unique_ptr<LanAddress>()> createLanAddress;
    // Given the folder where reports wait to be sent (inside the application-support folder).
    std::function<std::shared_ptr<CrashReporter>(const QString& queueFolder)> createCrashReporter;
    // Where crash reports are sent; empty keeps them on this machine.
    std::string crashReporterDsn;
    std::function<std::shared_ptr<LocalNotificationService>()> createLocalNotifications =
        LocalNotificationService::init;
    std::function<std::shared_ptr<CloudMessagingRepository>()> createCloudMessaging =
        CloudMessagingRepository::init;
    // Analytics and advertising: left unset where the platform has no such service, and their
    // providers then stay without a value.
    std::function<std::shared_ptr<AnalyticsRepository>()> createAnalytics;
    std::function<std::shared_ptr<AdvertisingRepository>(
        std::string installationKey, std::shared_ptr<SharedPreferences> preferences)>
        createAdvertising;
    // The platform's store-review service, which the rate prompt opens; left unset, its provider
    // stays without a value.
    std::function<std::shared_ptr<StoreReviewService>()> createStoreReview;
    // The maker's public addresses (build settings).
    MakerLinks makerLinks;
    // Where the update file is published and which of its entries is this system's (build
    // settings).
    AppUpdaterNotifier::Options appUpdate;
    // The native core's channel, for this run's token; a lost connection with automatic switching
    // finds other servers through `alternatives`.
    std::function<std::unique_ptr<VpnChannel>(const CoreAccess& access,
                                              std::shared_ptr<AlternativeServers> alternatives)>
        createVpnChannel;
    NativeAppCore::PortSearch findFreeCorePort = NativeAppCore::firstFreeCorePort;
    // The port of a core that already runs (NativeAppCore::portVariable), when one is named.
    std::optional<std::string> runningCorePort;
    // The database key (a build setting).
    std::string databaseKey;
    // The key of own encrypted links (a build setting).
    std::string linkKey;
    // How long closing waits for the system settings to be reset, and the longest the window
    // waits for start-up to put back a desktop proxy an earlier run left set.
    std::chrono::milliseconds resetBound{3000};
    // Ends the event loop; QCoreApplication::exit when not given.
    std::function<void(int exitCode)> quit;
    // SIGTERM, SIGINT and SIGHUP end the run as closing the window does (TerminationSignals).
    bool endOnTerminationSignals = false;
    // The hosts and the push password of the HTTP service, and where the free server list is
    // published with its keys (build settings).
    HttpRepository::Options http;
    // Where WARP devices are registered (a build setting), with the device description it sends.
    WarpRepository::Options warp;
    // The REST API of the geo data releases.
    std::string geoReleaseApiBase;
    ServerListSource serverList;
    // The application state the view follows; its provider stays without a value when not given.
    std::function<std::shared_ptr<ApplicationStateSource>()> createApplicationState;
    // The links of this instance, which later launches reach
    // (PlatformFactory::claimSingleInstance); their provider stays without a value when not given.
    // A request of a later launch raises the window.
    std::shared_ptr<AppLinks> appLinks;
    // The developer tools: the access code of the build (empty: none unlocks) and the platform's
    // port-owner look-up and process end; a run without them has no such entries.
    std::string developerAccessCode;
    std::function<std::unique_ptr<PortOwnerFinder>()> createPortOwnerFinder;
    std::function<std::unique_ptr<ProcessKiller>()> createProcessKiller;
};
