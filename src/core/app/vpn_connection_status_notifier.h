#pragma once

#include <memory>
#include <string_view>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "core/app/vpn_connection_status.h"

// Holds the latest connection status; the connection engine replaces it at every poll of the core.
class VpnConnectionStatusNotifier final : public StateNotifier<VPNConnectionStatus> {
public:
    VpnConnectionStatusNotifier() : StateNotifier(VPNConnectionStatus{}) {}

    // `socksPort` is the port text of the connection state (blanks around it allowed); a text that
    // is not a decimal integer gives port 0.
    void update(bool isConnected, std::string_view socksPort);
};

inline const Provider<VpnConnectionStatusNotifier> vpnConnectionStatusProvider{
    "vpnConnectionStatusProvider",
    [](ProviderContainer&) { return std::make_shared<VpnConnectionStatusNotifier>(); }};
