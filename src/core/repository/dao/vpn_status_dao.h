#pragma once

#include <cstdint>

#include "core/model/vpn_status.h"
#include "core/syncing/base_sync_dao.h"

// The servers' measured statuses (table vpn_statuses; a row has its server's id).
class VpnStatusDao final : public BaseSyncDao<VpnStatus> {
public:
    using BaseSyncDao::BaseSyncDao;

    // Removes the statuses last updated more than a day (86,400 s) ago; gives how many.
    std::int64_t deleteLastDayStatus();
    // Removes every status; gives how many.
    std::int64_t deleteAll();
    // Forgets every measured delay of 0 or more (a negative one marks a failed measurement and
    // stays); touches no other column. Gives the number of rows changed.
    std::int64_t setNullYourSpeed();
};
