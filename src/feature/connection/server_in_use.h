#pragma once

#include "core/model/vpn.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"

// The server the window shows beside the connection's state: while a connection runs (starting,
// started or lost) its own, which the core may have moved to another server; otherwise the one the
// next start uses. The current server's row stands for the connection's when both are the same
// server, since it may be the newer (a country found meanwhile). Null when there is neither.
const Vpn* serverInUse(const CurrentVpnState& current, const VpnConnectorState& connection);
