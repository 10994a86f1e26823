#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/async_value_notifier.h"
#include "core/model/ip_info.h"
#include "core/repository/http_repository.h"

// The hosts and the push password of the HTTP service: build settings, which start-up supplies.
// Read from any other container it throws UnimplementedError.
inline const Provider<HttpRepository::Options> httpRepositoryOptionsProvider{
    "httpRepositoryOptionsProvider", Provider<HttpRepository::Options>::Unimplemented{}};

// The HTTP service, one while something watches it (the view's SyncWorkerContainer does, for the
// run).
inline const Provider<HttpRepository> httpRepositoryProvider{
    "httpRepositoryProvider",
    [](ProviderContainer& container) {
        return std::make_shared<HttpRepository>(*container.read(httpRepositoryOptionsProvider));
    },
    ProviderLifetime::WhileWatched};

// Looks up the device's public address and its location. A location found (not the error
// location) is stored in the preferences: its address, its country code in lower case and its
// JSON text. The value is the location, also the error location; a failed step is the error.
std::shared_ptr<AsyncValueNotifier<IpInfo>> makeMyLocation(ProviderContainer& container);

// The device's location, looked up again each time somebody watches it anew.
inline const Provider<AsyncValueNotifier<IpInfo>> myLocationProvider{
    "myLocationProvider", makeMyLocation, ProviderLifetime::WhileWatched};

// Whether the application must hide what is restricted in one store's region: never on the
// desktop.
inline const Provider<AsyncValueNotifier<bool>> isRestrictedIranForApple{
    "isRestrictedIranForApple",
    [](ProviderContainer&) {
        auto notifier = std::make_shared<AsyncValueNotifier<bool>>();
        notifier->setData(false);
        return notifier;
    },
    ProviderLifetime::WhileWatched};
