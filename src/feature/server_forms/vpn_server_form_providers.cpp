/*
 * Builds the form's notifier from the container's providers; the WARP options go in as a callback,
 * so they are read at a registration and not when the form opens.
 */
#include "feature/server_forms/vpn_server_form_providers.h"

#include "core/app/config.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/utils/dns_resolver_provider.h"

// The callback refers to the container, which must outlive the notifier and its copied
// dependencies.
std::shared_ptr<VpnServerFormNotifier> makeVpnServerFormNotifier(ProviderContainer& container) {
    return std::make_shared<VpnServerFormNotifier>(VpnServerFormNotifier::Dependencies{
        .database = container.read(databaseProvider),
        .httpRepository = container.read(httpRepositoryProvider),
        .clientId = container.read(configProvider)->clientId,
        .preferences = container.read(sharedPreferencesRepositoryProvider),
        .resolver = container.read(dnsResolverProvider),
        .warpOptions = [&container] { return *container.read(warpRepositoryOptionsProvider); },
    });
}
