/*
 * Collects the worker's parts from the container, wraps the preferences and the crash reporter in
 * callbacks, and starts the endless pass loop before handing the worker out.
 */
#include "core/syncing/sync_remote_worker_provider.h"

#include "base/async/spawn_guarded.h"
#include "base/provider/read_if_provided.h"
#include "core/app/config.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/crash_reporter.h"
#include "core/syncing/best_server_search.h"

std::shared_ptr<RemoteWorker> makeSyncRemoteWorker(ProviderContainer& container) {
    // Read up front and copied into the callbacks, which therefore never need the container later.
    const auto preferences = container.read(sharedPreferencesRepositoryProvider);
    const auto crashReporter = container.read(crashReporterProvider);
    auto worker = std::make_shared<RemoteWorker>(
        container.read(databaseProvider), readIfProvided(container, bestServerSearchProvider),
        RemoteWorker::Options{
            .clientId = container.read(configProvider)->clientId,
            .source = *container.read(serverListSourceProvider),
            // A mirror that trickles the file holds the pass only this long; the next one is tried.
            .download = {.totalTimeout = std::chrono::minutes(2)},
            .installationDate = [preferences] { return preferences->getInstallationDate(); },
            .reportMessage =
                [crashReporter](const std::string& message) {
                    // Started without waiting, so a slow crash report does not hold up the pass.
                    spawnGuarded(crashReporter->captureException(message, {}));
                }});
    // The loop takes no share in the worker's ownership, so it does not keep the worker alive.
    spawnGuarded(worker->sync());
    return worker;
}
