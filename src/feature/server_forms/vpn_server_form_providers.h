#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "core/repository/warp_repository.h"
#include "feature/server_forms/vpn_server_form_notifier.h"

// The address of the WARP registration service and the device description it is sent: start-up
// supplies them (the address is a build setting). Without them a registration fails.
inline const Provider<WarpRepository::Options> warpRepositoryOptionsProvider{
    "warpRepositoryOptionsProvider", Provider<WarpRepository::Options>::Unimplemented{}};

std::shared_ptr<VpnServerFormNotifier> makeVpnServerFormNotifier(ProviderContainer& container);

// The form's notifier, while the form screen (or a list item that opens it) watches it.
inline const Provider<VpnServerFormNotifier> vpnServerFormNotifier{
    "vpnServerFormNotifier", makeVpnServerFormNotifier, ProviderLifetime::WhileWatched};
