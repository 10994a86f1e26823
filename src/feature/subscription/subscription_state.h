#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/subscription.h"
#include "core/repository/dao/vpn_with_status.h"

// The subscription the screens show or edit, a page of its servers as the live query delivers
// them, and what runs: a refresh of one subscription or of all of them.
struct SubscriptionState {
    // The edits of the form live here until they are saved.
    Model::Subscription subscription;
    std::vector<VpnWithStatus> vpns;
    // The row limit of the live query last listened to.
    std::int64_t currentBatch = 0;
    // Set when a subscription is opened; cleared when a page request finds no more rows.
    bool loading = false;
    bool updating = false;
    bool updatingAll = false;

    // The subscription's address is hidden (it can carry a token), the servers are counted.
    std::string toString() const;

    bool operator==(const SubscriptionState&) const = default;
};
