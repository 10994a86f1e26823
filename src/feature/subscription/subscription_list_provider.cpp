/*
 * Builds the live list of subscriptions by feeding a database query into a notifier, with the
 * query's handle kept inside the notifier object itself.
 */
#include "feature/subscription/subscription_list_provider.h"

#include "base/provider/provider_container.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/database_provider.h"

namespace {

// The notifier and the subscription of the query that feeds it, freed together.
struct FedSubscriptions final : AsyncValueNotifier<std::vector<Model::Subscription>> {
    // As a member of the derived struct it is destroyed before the notifier base that it delivers
    // to, so the feed goes first.
    Subscription feed;
};

}  // namespace

const Provider<AsyncValueNotifier<std::vector<Model::Subscription>>> subscriptionProvider{
    "subscriptionProvider",
    [](ProviderContainer& container) {
        auto database = container.read(databaseProvider);
        auto notifier = std::make_shared<FedSubscriptions>();
        notifier->feed = database->subscriptionDao().watchSubscriptions().feed(*notifier);
        return std::shared_ptr<AsyncValueNotifier<std::vector<Model::Subscription>>>(
            notifier, notifier.get());
    },
    ProviderLifetime::WhileWatched};
