/*
 * Replaces two notifiers in a test's provider container with real ones built over fakes, so a
 * screen can show a connection and a current server without a native core. Both factories run when
 * their provider is first read and take preferences and database from the container, so overrides
 * of those belong before that read. A test drives the connection through the shared fake channel.
 */
#include "feature/app/ui/connection_stand_ins.h"

#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "platform/fake/fake_device_information.h"
#include "platform/fake/recording_proxy_manager.h"

// Both factories capture this object, and the first also captures the clock by reference, so the
// two must outlive reads of these providers and the notifiers made by them.
ConnectionStandIns::ConnectionStandIns(ProviderContainer& container, Clock& clock) {
    // Made at the first read, so that the preferences the test puts in later are the ones used.
    container.overrideWith(vpnConnectorNotifier, [this, &clock](ProviderContainer& c) {
        return std::make_shared<VpnConnectorNotifier>(VpnConnectorNotifier::Dependencies{
            .channel = channel,
            .preferences = c.read(sharedPreferencesRepositoryProvider),
            .connectionStatus = c.read(vpnConnectionStatusProvider),
            .geoData = c.read(geoDatRepositoryProvider),
            .systemProxy = std::make_shared<RecordingProxyManager>(),
            .device = std::make_shared<FakeDeviceInformation>(),
            .sendVariable = [](const Json&) {},
            .listenToStatistic =
                [](std::function<void(const Statistic&)>) { return Subscription(); },
            .trackEvent = [](Json) {},
            .appVersion = "1.0.0",
            .clock = &clock,
            .drawNotificationId = [] { return std::int64_t{1}; },
        });
    });
    // Address lookup yields no value and location lookup a default one, both without suspending,
    // so no network is touched.
    container.overrideWith(currentVpnNotifier, [this](ProviderContainer& c) {
        return std::make_shared<CurrentVpnNotifier>(CurrentVpnNotifier::Dependencies{
            .preferences = c.read(sharedPreferencesRepositoryProvider),
            .database = c.read(databaseProvider),
            .lookUpAddress = [](std::string) -> QCoro::Task<std::optional<std::string>> {
                co_return std::nullopt;
            },
            .lookUpLocation = [](std::string) -> QCoro::Task<IpInfo> { co_return IpInfo{}; },
            .listenToVariables =
                [this](std::function<void(const Variable&)> listener) {
                    // The subscription belongs to this object's listener list, which ties the
                    // notifier's variable listener to it.
                    return m_variables.add(std::move(listener));
                },
            .sharedStorage = std::make_shared<AsyncValueNotifier<std::shared_ptr<FileKVStore>>>(),
        });
    });
}
