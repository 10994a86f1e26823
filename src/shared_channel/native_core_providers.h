#pragma once

#include <memory>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "base/provider/provider_container.h"
#include "base/state/async_value_notifier.h"
#include "shared_channel/file_kv_store.h"
#include "shared_channel/native_app_core.h"
#include "shared_channel/vpn_channel.h"
#include "shared_channel/web_socket_client.h"

// The native core's channel "skarnelio/vpn"; start-up overrides it with the platform's
// (PlatformFactory::createVpnChannel), tests with FakeVpnChannel.
inline const Provider<VpnChannel> vpnChannelProvider{"vpnChannelProvider",
                                                     Provider<VpnChannel>::Unimplemented{}};

// This run's token for the core's web socket: made once, handed to the platform's channel by
// start-up and presented by every client.
inline const Provider<CoreAccess> coreAccessProvider{
    "coreAccessProvider",
    [](ProviderContainer&) { return std::make_shared<CoreAccess>(CoreAccess::generate()); }};

// The core start; start-up overrides it, as only start-up knows the application-support folder,
// and awaits its initialize() before the root view.
inline const Provider<NativeAppCore> nativeAppCoreProvider{
    "nativeAppCoreProvider", Provider<NativeAppCore>::Unimplemented{}};

// The one client of the core's web socket, connected as soon as it is made and closed with the
// container. StateError when the core has not been started.
inline const Provider<WebSocketClient> webSocketProvider{
    "webSocketProvider", [](ProviderContainer& container) {
        const auto core = container.read(nativeAppCoreProvider);
        if (!core->port()) {
            throw StateError("The native core has not been started");
        }
        auto client = std::make_shared<WebSocketClient>(core->access().clientAddress(*core->port()),
                                                        Clock::system());
        client->open();
        return client;
    }};

// The shared key/value file with the core, loaded once when first read.
inline const Provider<AsyncValueNotifier<std::shared_ptr<FileKVStore>>>
    sharedStorageNotifierProvider{
        "sharedStorageNotifierProvider", [](ProviderContainer& container) {
            auto notifier = std::make_shared<AsyncValueNotifier<std::shared_ptr<FileKVStore>>>();
            notifier->load(FileKVStore::init(container.read(nativeAppCoreProvider)->directory()));
            return notifier;
        }};
