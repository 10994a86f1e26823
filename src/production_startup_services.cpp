/*
 * Gathers one StartupServices value from the platform factory, the build settings and the
 * application links handed in. Some parts, such as the folders, the device identifier and the
 * device information inside `warp`, are made during the call; others go in as functions, so that
 * the receiver decides when the object is made. The texts of the build settings are copied into
 * strings that the result owns.
 */
#include "production_startup_services.h"

#include "base/async/clock.h"
#include "base/text/utf16.h"
#include "build_settings.h"
#include "core/assets/constants.h"
#include "core/services/queued_crash_reporter.h"
#include "feature/app/ui/qt_application_state.h"
#include "feature/app/ui/qt_system_tray.h"
#include "platform/platform_factory.h"

// The links must be claimed before this call, as they are only passed on here: the pointer is
// taken by value and moved into the result, and a null one goes through as it is.
StartupServices productionStartupServices(std::shared_ptr<AppLinks> appLinks) {
    // Designated initializers must follow the order in which StartupServices declares its members,
    // so a new entry belongs at its member's place or the code does not compile. They are also
    // evaluated in that order: the folders are made before the device identifier.
    return StartupServices{
        .clock = Clock::system(),
        .folders = PlatformFactory::createApplicationFolders(),
        .deviceIdentifier = PlatformFactory::createDeviceIdentifier(),
        .packageInfo = PackageInfo::current(),
        .createTray = [] { return std::make_unique<QtSystemTray>(Clock::system()); },
        .createDataProtection = PlatformFactory::createDataProtection,
        .createDnsResolver = PlatformFactory::createDnsResolver,
        .createProxyManager = PlatformFactory::createProxyManager,
        .createConnectivity = PlatformFactory::createConnectivity,
        .createDeviceInformation = PlatformFactory::createDeviceInformation,
        .createLanAddress = PlatformFactory::createLanAddress,
        .createCrashReporter =
            [](const QString& folder) {
                // Makes a new reporter on every call, for the folder of that call; the DSN is not
                // given to it here but travels separately in the result.
                return std::make_shared<QueuedCrashReporter>(folder, Clock::system());
            },
        .crashReporterDsn = std::string(BuildSettings::crashReporterDsn),
        .createAnalytics =
            [] { return AnalyticsRepository::init(std::string(BuildSettings::analyticsHost)); },
        .createAdvertising =
            [](std::string installationKey, std::shared_ptr<SharedPreferences> preferences) {
                // Both parameters are the lambda's own copies, so they can be moved on without
                // touching the caller's.
                return AdvertisingRepository::desktop(std::move(installationKey),
                                                      std::move(preferences));
            },
        .createStoreReview =
            [] {
                // The factory gives sole ownership; naming the shared type here takes it over and
                // makes the lambda return a shared_ptr. Both texts are passed on every platform,
                // because the factory picks the one it needs.
                return std::shared_ptr<StoreReviewService>(
                    PlatformFactory::createStoreReviewService(
                        toQString(BuildSettings::makerWebsite),
                        toQString(BuildSettings::windowsStoreProductId)));
            },
        .makerLinks =
            {
                .website = std::string(BuildSettings::makerWebsite),
                .contactEmail = std::string(BuildSettings::makerContactEmail),
                .telegram = std::string(BuildSettings::makerTelegram),
                .instagram = std::string(BuildSettings::makerInstagram),
                .x = std::string(BuildSettings::makerX),
                .youtube = std::string(BuildSettings::makerYoutube),
            },
        .appUpdate = {.addresses = {std::string(BuildSettings::updateInfoUrls[0]),
                                    std::string(BuildSettings::updateInfoUrls[1])},
                      .osKey = std::string(BuildSettings::updateOsKey)},
        .createVpnChannel =
            [](const CoreAccess& access, std::shared_ptr<AlternativeServers> alternatives) {
                // The wrapper supplies the default measurement address, which the receiver's call
                // does not carry. It is the first entry of the list, looked up at each call, so
                // that list must never be empty and its order matters.
                return PlatformFactory::createVpnChannel(
                    access, Constants::connectionTestUrl().front().domainName,
                    std::move(alternatives));
            },
        .runningCorePort = NativeAppCore::runningCorePortFromEnvironment(),
        .databaseKey = std::string(BuildSettings::databaseKey),
        .linkKey = std::string(BuildSettings::linkKey),
        .endOnTerminationSignals = true,
        .http = {.publicIpHost = std::string(BuildSettings::publicIpHost),
                 .ipLocationHost = std::string(BuildSettings::ipLocationHost),
                 .logCollectionHost = std::string(BuildSettings::logCollectionHost),
                 .pushPassword = std::string(BuildSettings::pushPassword)},
        .warp = {.baseUrl = std::string(BuildSettings::warpRegistrationHost),
                 .device = PlatformFactory::createDeviceInformation()},
        .geoReleaseApiBase = std::string(BuildSettings::geoReleaseApiBase),
        .serverList = {.mirrors = {BuildSettings::serverListMirrors.begin(),
                                   BuildSettings::serverListMirrors.end()},
                       .listKey = std::string(BuildSettings::serverListKey),
                       .entryKey = std::string(BuildSettings::defaultCipherKey)},
        .createApplicationState = [] { return std::make_shared<QtApplicationState>(); },
        .appLinks = std::move(appLinks),
        .developerAccessCode = std::string(BuildSettings::developerAccessCode),
        .createPortOwnerFinder = PlatformFactory::createPortOwnerFinder,
        .createProcessKiller = PlatformFactory::createProcessKiller,
    };
}
