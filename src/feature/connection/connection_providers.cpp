/*
 * Builds the connection's objects: each provider reads shared services from the container and
 * hands them over in a Dependencies struct, many of them wrapped in small callbacks. Callbacks
 * that capture a service keep it alive as long as the object built. The alternative servers are
 * the exception: their callbacks capture the container and read from it at each call. The
 * announcer and the dropped-server notice both build on the connector, and the notice also on the
 * current server, so these dependencies must stay free of cycles.
 */
#include "feature/connection/connection_providers.h"

#include "base/async/spawn_guarded.h"
#include "base/provider/read_if_provided.h"
#include "core/app/config.h"
#include "core/app/package_info.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/assets/constants.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/crash_reporter.h"
#include "core/utils/connectivity_provider.h"
#include "core/utils/device_information_provider.h"
#include "core/utils/dns_resolver_provider.h"
#include "core/utils/utils.h"
#include "feature/connection/connection_check_sites.h"
#include "feature/connection/server_diagnoser.h"
#include "feature/connection/user_server_alternatives.h"
#include "feature/settings/settings_notifier.h"
#include "shared_channel/native_core_providers.h"

namespace {

// The repository and the event are taken by value, so the coroutine frame owns both until the
// request ends. The caller starts this without waiting, and references to its own variables would
// dangle at the first suspension.
QCoro::Task<void> push(std::shared_ptr<HttpRepository> http, Json event) {
    auto pushing = http->trackEvent(std::move(event));
    co_await std::move(pushing);
}

// The sites through which the core checks a connection and diagnoses a server.
std::function<QCoro::Task<std::vector<std::string>>()> checkSitesOf(
    std::shared_ptr<Database> database) {
    // A coroutine lambda finds its captures in the lambda object, not in the coroutine frame. This
    // body never suspends, so the database is used only during the call; with a co_await before
    // its last use, the lambda would have to outlive the wait.
    return [database]() -> QCoro::Task<std::vector<std::string>> {
        auto& sites = database->domainDao();
        // The user's two lists are read anew at each call, so a site added or switched off counts
        // from the next check without rebuilding the connector or the diagnoser.
        co_return ConnectionCheckSites::choose(sites.watchPreliminaryUrls().fetch(),
                                               sites.watchActiveNonPreliminaryUrls().fetch(),
                                               Constants::connectionTestUrl());
    };
}

}  // namespace

const Provider<VpnConnectorNotifier> vpnConnectorNotifier{
    "vpnConnectorNotifier", [](ProviderContainer& container) {
        // Read once and shared by the callbacks below, so the connector works with the same
        // socket, repository and database for its whole life.
        const auto socket = container.read(webSocketProvider);
        const auto http = container.read(httpRepositoryProvider);
        const auto database = container.read(databaseProvider);
        return std::make_shared<VpnConnectorNotifier>(VpnConnectorNotifier::Dependencies{
            .channel = container.read(vpnChannelProvider),
            .preferences = container.read(sharedPreferencesRepositoryProvider),
            .connectionStatus = container.read(vpnConnectionStatusProvider),
            .geoData = container.read(geoDatRepositoryProvider),
            .systemProxy = container.read(customProxyManagerProvider),
            .connectivity = readIfProvided(container, connectivityProvider),
            .device = readIfProvided(container, deviceInformationProvider),
            .sendVariable = [socket](const Json& variable) { socket->sendMessage(variable); },
            .listenToStatistic =
                [socket](std::function<void(const Statistic&)> listener) {
                    // The Subscription is handed back instead of being kept here: the connector
                    // holds it and so decides how long it listens.
                    return socket->listenToStatistic(std::move(listener));
                },
            .listenToVariables =
                [socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .findServer =
                [database](const std::string& id) {
                    // A synchronous read of the row as it is now; the announcer's findServer
                    // further down awaits the first result of the same query instead.
                    return database->vpnDao().watchVpn(id).fetch();
                },
            .trackEvent = [http](Json event) { spawnGuarded(push(http, std::move(event))); },
            .crashReporter = readIfProvided(container, crashReporterProvider),
            .reportStartFailure =
                [messenger =
                     container.read(scaffoldMessengerKeyProvider)](const std::string& reason) {
                    // The key is captured, not the messenger, because the messenger is looked up
                    // when the start fails. Without a current one the reason is not shown, and
                    // nothing keeps it for later.
                    if (Messenger* shown = messenger->current()) {
                        shown->showSnackBar(QString::fromStdString(reason));
                    }
                },
            .checkSites = checkSitesOf(database),
            .appVersion = container.read(packageInfoProvider)->version,
        });
    }};

const Provider<CurrentVpnNotifier> currentVpnNotifier{
    "currentVpnNotifier", [](ProviderContainer& container) {
        // These three are captured by the look-up and listening callbacks below. A look-up may
        // still be running when the user has long moved on, so the notifier has to check on return
        // whether its answer is still wanted.
        const auto socket = container.read(webSocketProvider);
        const auto http = container.read(httpRepositoryProvider);
        const auto resolver = container.read(dnsResolverProvider);
        return std::make_shared<CurrentVpnNotifier>(CurrentVpnNotifier::Dependencies{
            .preferences = container.read(sharedPreferencesRepositoryProvider),
            .database = container.read(databaseProvider),
            .lookUpAddress =
                [resolver](std::string host) {
                    // The resolver is passed on dereferenced, so it is the captured pointer that
                    // keeps it alive while the notifier holds this callback.
                    return Utils::ipLookup(*resolver, std::move(host));
                },
            .lookUpLocation =
                [http](std::string address) { return http->getIpInfo(std::move(address)); },
            .listenToVariables =
                [socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .sharedStorage = container.read(sharedStorageNotifierProvider),
        });
    }};

const Provider<AlternativeServers> alternativeServersProvider{
    "alternativeServersProvider", [](ProviderContainer& container) {
        // Read at each question: the native core is made before the settings are.
        return std::make_shared<UserServerAlternatives>(UserServerAlternatives::Dependencies{
            .servers =
                [&container] {
                    // The container is captured by reference here and in the two callbacks below,
                    // so it must outlive the object built, and none of them may be called once it
                    // is gone.
                    return container.read(databaseProvider)
                        ->vpnDao()
                        .watchActiveVpnsWithYourStatus()
                        .fetch();
                },
            .settings = [&container] { return container.read(settingsNotifierProvider)->state(); },
            .countryRules =
                [&container] {
                    return container.read(geoDatRepositoryProvider)->loadActiveCountryRules();
                },
        });
    }};

const Provider<ServerSwitchAnnouncer> serverSwitchAnnouncerProvider{
    "serverSwitchAnnouncerProvider", [](ProviderContainer& container) {
        // Unlike the alternative servers above, these are read when the provider is made, so it
        // must not be made before the settings and the country data can be read. Their contents
        // are still current at each diagnosis, because the callbacks ask the captured objects
        // then.
        const auto socket = container.read(webSocketProvider);
        const auto database = container.read(databaseProvider);
        const auto settings = container.read(settingsNotifierProvider);
        const auto geoData = container.read(geoDatRepositoryProvider);
        // The diagnoser has no provider of its own: the announcer's diagnose callback holds the
        // only lasting pointer to it, so it lives exactly as long as that callback.
        const auto diagnoser = std::make_shared<ServerDiagnoser>(ServerDiagnoser::Dependencies{
            .channel = container.read(vpnChannelProvider),
            .settings = [settings] { return settings->state(); },
            .countryRules = [geoData] { return geoData->loadActiveCountryRules(); },
            .checkSites = checkSitesOf(database),
        });
        return std::make_shared<ServerSwitchAnnouncer>(ServerSwitchAnnouncer::Dependencies{
            .listenToVariables =
                [socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .findServer = [database](std::string id) -> QCoro::Task<std::optional<Vpn>> {
                // The capture is used before the suspension, and the id has been moved out of the
                // parameter by then, so nothing after the co_await depends on the lambda object.
                auto reading = firstResult(database->vpnDao().watchVpn(std::move(id)));
                co_return co_await std::move(reading);
            },
            .serverUsed = [connector = container.read(vpnConnectorNotifier)](
                              const std::string& id) { return connector->serverUsed(id); },
            .messenger = container.read(scaffoldMessengerKeyProvider),
            .diagnose = [diagnoser](Vpn server) { return diagnoser->problemOf(std::move(server)); },
        });
    }};

const Provider<DroppedServerNotice> droppedServerNoticeProvider{
    "droppedServerNoticeProvider", [](ProviderContainer& container) {
        // The notice gets the connector it watches and, through onDropped, the notifier holding
        // the choice for the next start. It only reports the drop; what happens to the choice is
        // decided in the callback below.
        return std::make_shared<DroppedServerNotice>(DroppedServerNotice::Dependencies{
            .connection = container.read(vpnConnectorNotifier),
            .database = container.read(databaseProvider),
            .clientId = container.read(configProvider)->clientId,
            .messenger = container.read(scaffoldMessengerKeyProvider),
            .onDropped =
                [current = container.read(currentVpnNotifier)](const Vpn& dropped) {
                    const auto& chosen = current->state().vpn;
                    // The running server and the chosen one can differ. If A runs while the user
                    // has already picked B, an update that drops A must leave B chosen; only when
                    // the ids match is the choice forgotten.
                    if (chosen && chosen->id == dropped.id) {
                        current->forget();
                    }
                },
        });
    }};
