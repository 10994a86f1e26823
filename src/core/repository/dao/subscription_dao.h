#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/subscription.h"
#include "core/syncing/base_sync_dao.h"

// The server-list subscriptions (table subscriptions); every list is oldest first.
class SubscriptionDao final : public BaseSyncDao<Model::Subscription> {
public:
    using BaseSyncDao::BaseSyncDao;

    LiveQuery<std::vector<Model::Subscription>> watchSubscriptions();
    // Whether a row with the id is stored now; read inside a transaction it stays true until the
    // transaction ends.
    bool exists(const std::string& id);
    // Those that take part in updates (manuallyUpdate).
    LiveQuery<std::vector<Model::Subscription>> watchEnabledSubscriptions();
    // Those updated automatically on resume (automaticallyUpdate and manuallyUpdate).
    LiveQuery<std::vector<Model::Subscription>> watchEnabledAutoSubscriptions();
    // Those whose remark or address contains the term (SQL LIKE, as the server search), at most
    // `limit`.
    LiveQuery<std::vector<Model::Subscription>> watchSearchSubscriptions(std::int64_t limit,
                                                                         const std::string& term);
};
