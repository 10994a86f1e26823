/*
 * Returns a pointer into one of its two arguments, so it is valid only while that argument lives.
 */
#include "feature/connection/server_in_use.h"

const Vpn* serverInUse(const CurrentVpnState& current, const VpnConnectorState& connection) {
    if (!isRunning(connection.state) || !connection.server ||
        (current.vpn && current.vpn->id && current.vpn->id == connection.server->id)) {
        return current.vpn ? &*current.vpn : nullptr;
    }
    return &*connection.server;
}
