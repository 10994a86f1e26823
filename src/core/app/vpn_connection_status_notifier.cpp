/*
 * Parses the port text and publishes it with the connection flag as one state.
 */
#include "core/app/vpn_connection_status_notifier.h"

#include "core/utils/integer_text.h"

void VpnConnectionStatusNotifier::update(bool isConnected, std::string_view socksPort) {
    setState(VPNConnectionStatus{isConnected, parseDecimalInt(socksPort).value_or(0)});
}
