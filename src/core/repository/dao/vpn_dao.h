#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/vpn.h"
#include "core/syncing/base_sync_dao.h"

// The stored servers (table vpns), alone and joined with their status, test and subscription rows.
class VpnDao final : public BaseSyncDao<Vpn> {
public:
    using BaseSyncDao::BaseSyncDao;

    // The client's public servers that the sync has not stored yet (no last-sync date).
    LiveQuery<std::vector<Vpn>> watchUnSyncVPNs(const std::string& clientId);
    // The server of that id, or nothing.
    LiveQuery<std::optional<Vpn>> watchVpn(const std::string& id);
    // The WARP server, or nothing; the newest when several are stored.
    LiveQuery<std::optional<Vpn>> watchVpnByProtocol();

    // Give the number of rows deleted.
    std::int64_t deleteVPNsBySubscription(const std::string& subscriptionId);
    // Other owners' servers made more than a day (86,400 s) ago; servers without an owner stay.
    std::int64_t deleteNonOwnerVPNs(const std::string& clientId);
};
