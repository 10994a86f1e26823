/*
 * Builds a two-line text with the addresses of the local proxies and publishes it through an
 * asynchronous notifier. The coroutine checks the setting, then the connection type, then the
 * address, and gives an empty string at the first one that rules the line out. Both the provider's
 * first use and a recompute go through loadInto, which reads the settings at that moment.
 */
#include "feature/home/proxy_connection_from_lan.h"

#include <algorithm>

#include "base/logging/logger.h"
#include "base/provider/read_if_provided.h"
#include "core/utils/connectivity_provider.h"
#include "core/utils/lan_address_provider.h"
#include "feature/settings/settings_notifier.h"

namespace {

const Logger& proxyConnectionFromLanLog() {
    return Logger::get("ProxyConnectionFromLan");
}

// An unknown connection counts as one: many desktops cannot tell the medium.
bool reachesTheLan(ConnectionType type) {
    return type == ConnectionType::Wifi || type == ConnectionType::Ethernet ||
           type == ConnectionType::Other;
}

}  // namespace

// Settings and services are taken by value, so the coroutine's frame keeps them alive while it is
// suspended.
QCoro::Task<std::string> proxyConnectionFromLan(SettingsState settings,
                                                std::shared_ptr<Connectivity> connectivity,
                                                std::shared_ptr<LanAddress> lan) {
    if (!settings.allowConnectionsFromLAN() || !lan) {
        co_return std::string();
    }
    try {
        if (connectivity) {
            auto checking = connectivity->checkConnectivity();
            const std::vector<ConnectionType> types = co_await std::move(checking);
            // Only the first reported type decides: with Wifi first the line is built, whatever
            // follows. An empty list counts as no connection.
            if (types.empty() || !reachesTheLan(types.front())) {
                co_return std::string();
            }
        }
        const std::optional<std::string> address = lan->primaryIPv4();
        if (!address) {
            co_return std::string();
        }
        co_return "SOCKS: " + *address + ":" + settings.socksProxyPort() +
            "\nHTTP Proxy: " + *address + ":" + settings.httpProxyPort();
    } catch (const std::exception& error) {
        // A failed query is not an error for the user: it is logged at a low level and falls
        // through to the empty line.
        proxyConnectionFromLanLog().fine("The LAN address could not be read", error);
    }
    co_return std::string();
}

namespace {

void loadInto(AsyncValueNotifier<std::string>& notifier, ProviderContainer& container) {
    // Services that are not provided arrive as null: a null connectivity skips the connection
    // check, a null LAN address gives an empty line.
    notifier.load(proxyConnectionFromLan(container.read(settingsNotifierProvider)->state(),
                                         readIfProvided(container, connectivityProvider),
                                         readIfProvided(container, lanAddressProvider)));
}

}  // namespace

const Provider<AsyncValueNotifier<std::string>> proxyConnectionFromLanProvider{
    "proxyConnectionFromLanProvider", [](ProviderContainer& container) {
        auto notifier = std::make_shared<AsyncValueNotifier<std::string>>();
        loadInto(*notifier, container);
        return notifier;
    }};

void recomputeProxyConnectionFromLan(ProviderContainer& container) {
    // Loads into the provider's existing notifier instead of replacing it, so its listeners get
    // the new line.
    loadInto(*container.read(proxyConnectionFromLanProvider), container);
}
