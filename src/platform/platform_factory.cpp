/*
 * Chooses the concrete class behind each platform interface, so that callers depend on the
 * interface alone. The create methods return new objects that the caller owns; the device
 * identifier and the store review service are chosen by target at compile time. Two methods do
 * more than build: `claimSingleInstance` may return null, and
 * `keepToolkitSettingsWithTheApplication` changes where Qt keeps settings for the whole process.
 */
#include "platform/platform_factory.h"

#include <QSettings>

#include "base/errors/errors.h"
#include "core/utils/private_files.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"

#include "platform/linux/gnome_proxy_manager.h"
#include "platform/linux/linux_connectivity.h"
#include "platform/linux/linux_data_protection.h"
#include "platform/linux/linux_device_identifier.h"
#include "platform/linux/linux_device_information.h"
#include "platform/linux/linux_lan_address.h"
#include "platform/linux/linux_store_review_service.h"
#include "platform/linux/local_socket_app_links.h"
#include "platform/linux/lsof_port_owner_finder.h"
#include "platform/linux/qt_dns_resolver.h"
#include "platform/linux/signal_process_killer.h"
#include "platform/linux/standard_application_folders.h"
#include "platform/windows/windows_device_identifier.h"
#include "platform/windows/windows_store_review_service.h"

std::unique_ptr<DnsResolver> PlatformFactory::createDnsResolver() {
    return std::make_unique<QtDnsResolver>();
}

std::unique_ptr<Connectivity> PlatformFactory::createConnectivity() {
    return std::make_unique<LinuxConnectivity>();
}

std::unique_ptr<LanAddress> PlatformFactory::createLanAddress() {
    return std::make_unique<LinuxLanAddress>();
}

std::unique_ptr<DeviceInformation> PlatformFactory::createDeviceInformation() {
    return std::make_unique<LinuxDeviceInformation>();
}

std::unique_ptr<VpnChannel> PlatformFactory::createVpnChannel(
    const CoreAccess& access, std::string defaultMeasurementUrl,
    std::shared_ptr<AlternativeServers> alternatives) {
    const auto programs = CorePrograms::locate();
    std::optional<bool> forcedAdmin;
    // Three outcomes: an unset variable leaves `forcedAdmin` empty, "true" gives true, and other
    // values give false, among them "1", "TRUE" and an empty value.
    if (qEnvironmentVariableIsSet(CoreHostOptions::forcedAdminVariable)) {
        forcedAdmin =
            qEnvironmentVariable(CoreHostOptions::forcedAdminVariable) == QLatin1String("true");
    }
    return std::make_unique<CoreHost>(CoreHostOptions{
        .token = access.token,
        .coreProgram = programs.core,
        .defaultMeasurementUrl = std::move(defaultMeasurementUrl),
        .alternatives = std::move(alternatives),
        .forcedAdmin = forcedAdmin,
    });
}

std::unique_ptr<CustomProxyManager> PlatformFactory::createProxyManager(
    std::shared_ptr<SharedPreferencesRepository> preferences) {
    return std::make_unique<GnomeProxyManager>(std::move(preferences));
}

std::unique_ptr<DeviceIdentifier> PlatformFactory::createDeviceIdentifier() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsDeviceIdentifier>();
#else
    return std::make_unique<LinuxDeviceIdentifier>();
#endif
}

std::unique_ptr<ApplicationFolders> PlatformFactory::createApplicationFolders() {
    // Without given paths the standard locations apply; the data and log folders are created when
    // asked for, not here.
    return std::make_unique<StandardApplicationFolders>();
}

// Call this before making the QSettings objects it is meant for: Qt applies a new path only to
// objects created afterwards.
void PlatformFactory::keepToolkitSettingsWithTheApplication() {
    const QString folder = StandardApplicationFolders::configurationFolder();
    // Private first, as the application's folders are; Qt would make it readable by everyone.
    try {
        PrivateFiles::makeFolder(folder);
    } catch (const StateError&) {
        // A configuration folder that cannot be made: Qt's writes fail there too, and it keeps
        // nothing, which costs the dialog only its memory.
    }
    // Reached after a failed creation too, so that Qt does not go on using its usual place.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

std::unique_ptr<AppLinks> PlatformFactory::claimSingleInstance(const QStringList& arguments) {
    // Null means that another instance took this launch's request and the caller should end.
    // StateError passes through when the lock cannot be taken or its holder does not answer within
    // the default 3000 ms.
    return LocalSocketAppLinks::claim(LocalSocketAppLinks::defaultServerName(), arguments);
}

std::unique_ptr<DataProtection> PlatformFactory::createDataProtection() {
    return std::make_unique<LinuxDataProtection>(LinuxDataProtection::defaultKeyFilePath());
}

std::unique_ptr<PortOwnerFinder> PlatformFactory::createPortOwnerFinder() {
    // A missing lsof does not show here but as a StateError from the first `findListener`.
    return std::make_unique<LsofPortOwnerFinder>();
}

std::unique_ptr<ProcessKiller> PlatformFactory::createProcessKiller() {
    return std::make_unique<SignalProcessKiller>();
}

std::unique_ptr<StoreReviewService> PlatformFactory::createStoreReviewService(
    const QString& makerPage, const QString& storeProductId) {
#ifdef Q_OS_WIN
    // Each target needs one of the two arguments: the product id here, the page's address in the
    // other branch.
    Q_UNUSED(makerPage)
    return std::make_unique<WindowsStoreReviewService>(storeProductId);
#else
    Q_UNUSED(storeProductId)
    return std::make_unique<LinuxStoreReviewService>(QUrl(makerPage));
#endif
}
