#pragma once

#include <cstdint>

#include "core/model/vpn_test_speed.h"
#include "core/syncing/base_sync_dao.h"

// The servers' latest test results (table vpn_test_speeds; a row has its server's id).
class VpnTestSpeedDao final : public BaseSyncDao<VpnTestSpeed> {
public:
    using BaseSyncDao::BaseSyncDao;

    // Empties the table; gives the number of rows deleted.
    std::int64_t deleteAllEntries();
};
