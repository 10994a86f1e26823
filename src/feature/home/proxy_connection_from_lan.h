#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/async_value_notifier.h"
#include "core/settings/settings_state.h"
#include "core/utils/connectivity.h"
#include "core/utils/lan_address.h"

// The drawer's line of the two local proxies as other machines of the network reach them:
// "SOCKS: <address>:<port>\nHTTP Proxy: <address>:<port>", with the machine's primary LAN
// address, wired or wireless. Empty while connections from the LAN are not allowed, when the
// machine is offline or has no LAN address, and when a query fails. Without a connectivity
// service the address alone decides.
QCoro::Task<std::string> proxyConnectionFromLan(SettingsState settings,
                                                std::shared_ptr<Connectivity> connectivity,
                                                std::shared_ptr<LanAddress> lan);

// The line, worked out on first use from the settings of that moment and kept for the run until
// the settings are saved; empty where the run has no LAN address service.
extern const Provider<AsyncValueNotifier<std::string>> proxyConnectionFromLanProvider;

// Works the provider's line out again from the settings of the moment: saved settings may have
// turned LAN access on or off or moved the ports.
void recomputeProxyConnectionFromLan(ProviderContainer& container);
