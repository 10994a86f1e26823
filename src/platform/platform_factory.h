#pragma once

#include <memory>
#include <string>

#include "core/deeplink/app_links.h"
#include "core/repository/data_protection.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/store_review_service.h"
#include "core/system/custom_proxy_manager.h"
#include "core/system/port_owner_finder.h"
#include "core/system/process_killer.h"
#include "core/utils/application_folders.h"
#include "core/utils/connectivity.h"
#include "core/utils/device_identifier.h"
#include "core/utils/device_information.h"
#include "core/utils/dns_resolver.h"
#include "core/utils/lan_address.h"
#include "shared_channel/alternative_servers.h"
#include "shared_channel/core_access.h"
#include "shared_channel/vpn_channel.h"

// Makes the operating system's services for this platform; the one place that picks an
// implementation. Tests make the fakes of src/platform/fake/ themselves.
class PlatformFactory final {
public:
    PlatformFactory() = delete;

    static std::unique_ptr<DnsResolver> createDnsResolver();
    static std::unique_ptr<Connectivity> createConnectivity();
    static std::unique_ptr<LanAddress> createLanAddress();
    static std::unique_ptr<DeviceInformation> createDeviceInformation();
    // Windows: the registry's machine identifier; elsewhere the systemd machine id.
    static std::unique_ptr<DeviceIdentifier> createDeviceIdentifier();
    static std::unique_ptr<ApplicationFolders> createApplicationFolders();
    // The native core's channel: the core host with the proxy core program it finds. The access
    // holds the run's token; a measurement without an address fetches `defaultMeasurementUrl`,
    // which is also the check site of a connection; a lost connection with automatic switching
    // finds other servers through `alternatives`.
    static std::unique_ptr<VpnChannel> createVpnChannel(
        const CoreAccess& access, std::string defaultMeasurementUrl,
        std::shared_ptr<AlternativeServers> alternatives = nullptr);
    // Windows: the store's review page of the listing `storeProductId`; elsewhere `makerPage`.
    static std::unique_ptr<StoreReviewService> createStoreReviewService(
        const QString& makerPage, const QString& storeProductId);
    // The desktop's proxy setting: GNOME's settings, which keep the desktop's own in the
    // preference store until they are put back.
    static std::unique_ptr<CustomProxyManager> createProxyManager(
        std::shared_ptr<SharedPreferencesRepository> preferences);
    // Seals the secrets of the preference store for the current user.
    static std::unique_ptr<DataProtection> createDataProtection();
    // The developer tools' port-owner look-up and process end.
    static std::unique_ptr<PortOwnerFinder> createPortOwnerFinder();
    static std::unique_ptr<ProcessKiller> createProcessKiller();

    // Qt's widgets keep what they remember between runs (the file dialog's recent folders, the
    // folder it was last in, its view) in the application's configuration folder, which goes
    // with the application's own folders, instead of the one file of every Qt program of the user
    // (~/.config/QtProject.conf).
    static void keepToolkitSettingsWithTheApplication();

    // Makes this process the user's one instance of the application, which later launches reach
    // with their links. Null when another instance runs and has taken this launch's link (or,
    // without one, its wish to see the window): this launch should end. Throws StateError when
    // that instance does not answer.
    static std::unique_ptr<AppLinks> claimSingleInstance(const QStringList& arguments);
};
