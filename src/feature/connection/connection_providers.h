#pragma once

#include "base/provider/provider.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/vpn_connector_notifier.h"

// Both live for the run: an idle connector would stop polling the core, and the current server
// takes over the core's reports from the moment it is made.
extern const Provider<VpnConnectorNotifier> vpnConnectorNotifier;
extern const Provider<CurrentVpnNotifier> currentVpnNotifier;
