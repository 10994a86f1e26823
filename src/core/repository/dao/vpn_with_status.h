#pragma once

#include <optional>

#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "core/model/vpn_status.h"
#include "core/model/vpn_test_speed.h"

// One row of the joined server queries: the server with its status and, for the queries that ask
// for them, its subscription and its latest test results. A member that a query does not fill,
// or whose row is missing, is absent.
struct VpnWithStatus {
    Vpn vpn;
    std::optional<VpnStatus> status;
    std::optional<Model::Subscription> subscription;
    std::optional<VpnTestSpeed> testSpeed;

    bool operator==(const VpnWithStatus&) const = default;
};
