#pragma once

#include "base/provider/provider.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/dropped_server_notice.h"
#include "feature/connection/server_switch_announcer.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "shared_channel/alternative_servers.h"

// Both live for the run: an idle connector would stop polling the core, and the current server
// takes over the core's reports from the moment it is made.
extern const Provider<VpnConnectorNotifier> vpnConnectorNotifier;
extern const Provider<CurrentVpnNotifier> currentVpnNotifier;
// The servers a lost connection may switch to, which start-up hands to the native core; each
// question reads the list, the settings and the country rules afresh.
extern const Provider<AlternativeServers> alternativeServersProvider;
// Tells every automatic change of the server in the window; made by the start button's logic,
// which lives for the run.
extern const Provider<ServerSwitchAnnouncer> serverSwitchAnnouncerProvider;
// Tells when an update leaves out the connection's server; made by the start button's logic too.
extern const Provider<DroppedServerNotice> droppedServerNoticeProvider;
