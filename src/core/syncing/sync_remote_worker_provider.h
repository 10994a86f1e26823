#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "core/syncing/remote_worker.h"

class ProviderContainer;

// Makes the run's worker from the database, the client id of configProvider, the list source,
// the best-server search (when the run has one), the installation date of the preferences and the
// crash reporter, and starts its passes (RemoteWorker::sync) without waiting. The passes end when
// the worker goes.
std::shared_ptr<RemoteWorker> makeSyncRemoteWorker(ProviderContainer& container);

// The free server-list worker, kept while something watches it: the view's SyncWorkerContainer
// watches it for the whole run.
inline const Provider<RemoteWorker> syncRemoteWorkerProvider{
    "syncRemoteWorkerProvider", makeSyncRemoteWorker, ProviderLifetime::WhileWatched};
