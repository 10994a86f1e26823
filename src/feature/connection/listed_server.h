#pragma once

#include <optional>
#include <string>

#include "core/model/vpn.h"

class VpnDao;

// Whether a server is still in one of the user's lists, and under which row. An update of a
// subscription stores the servers of its file anew, with new ids: a server the file still holds
// has another row then.
namespace ListedServer {

// The stored row that stands for `server` now: its own row, else the row of its subscription
// that stands for it (below); none when it is in no list. A server that was never stored (no id)
// is taken as it is.
std::optional<Vpn> rowOf(VpnDao& servers, const std::string& clientId, const Vpn& server);

// The row of `server`'s subscription that stands for it: by its id, else by its address, port and
// protocol, else by its remark when one row of the subscription has it (the provider moved the
// server to another address); none when the subscription no longer holds it (or it has none).
std::optional<Vpn> rowInItsSubscription(VpnDao& servers, const std::string& clientId,
                                        const Vpn& server);

}  // namespace ListedServer
