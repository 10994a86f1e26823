/*
 * Builds the speed tester from the container's database, preferences, settings, channel and
 * socket, and offers the same object a second time as the plain best-server search.
 */
#include "feature/speed_tester/speed_tester_providers.h"

#include "base/provider/read_if_provided.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/crash_reporter.h"
#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "feature/settings/settings_notifier.h"
#include "shared_channel/native_core_providers.h"

// Settings are passed as a function, so each run reads the values valid at that time and not those
// from when the provider was built. The socket calls are wrapped likewise, which keeps the tester
// independent of the socket's type. The TCP connect and the random draw are not set here, so the
// notifier's constructor supplies them.
const Provider<SpeedTesterNotifier> speedTesterNotifierProvider{
    "speedTesterNotifierProvider", [](ProviderContainer& container) {
        const auto socket = container.read(webSocketProvider);
        const auto settings = container.read(settingsNotifierProvider);
        return std::make_shared<SpeedTesterNotifier>(SpeedTesterNotifier::Dependencies{
            .database = container.read(databaseProvider),
            .preferences = container.read(sharedPreferencesRepositoryProvider),
            .settings = [settings] { return settings->state(); },
            .channel = container.read(vpnChannelProvider),
            .geoData = container.read(geoDatRepositoryProvider),
            .listenToResponseCommand =
                [socket](std::function<void(const ResponseCommand&)> listener) {
                    return socket->listenToResponseCommand(std::move(listener));
                },
            .sendVariable = [socket](const Json& variable) { socket->sendMessage(variable); },
            .listenToVariables =
                [socket](std::function<void(const Variable&)> listener) {
                    return socket->listenToVariables(std::move(listener));
                },
            .crashReporter = readIfProvided(container, crashReporterProvider),
            .fastServersDialogShown = container.read(fastServersDialogShownProvider),
        });
    }};

// Returns the existing notifier and creates no second one, so a search started through this
// interface shares its lock, state and stop flag.
const Provider<BestServerSearch> bestServerSearchProvider{
    "bestServerSearchProvider",
    [](ProviderContainer& container) -> std::shared_ptr<BestServerSearch> {
        return container.read(speedTesterNotifierProvider);
    }};
