/*
 * Serves filtered live lists of subscriptions, plus a one-time existence check. Each list sorts by
 * creation date ascending, so a limit keeps the oldest matches.
 */
#include "core/repository/dao/subscription_dao.h"

#include "core/repository/database/like_term.h"

LiveQuery<std::vector<Model::Subscription>> SubscriptionDao::watchSubscriptions() {
    return watchList("SELECT * FROM \"subscriptions\" ORDER BY \"create_date\" ASC", {});
}

bool SubscriptionDao::exists(const std::string& id) {
    return selectOne("SELECT * FROM \"subscriptions\" WHERE \"id\" = ?", {id}).has_value();
}

LiveQuery<std::vector<Model::Subscription>> SubscriptionDao::watchEnabledSubscriptions() {
    return watchList(
        "SELECT * FROM \"subscriptions\" WHERE \"manually_update\" = 1 "
        "ORDER BY \"create_date\" ASC",
        {});
}

LiveQuery<std::vector<Model::Subscription>> SubscriptionDao::watchEnabledAutoSubscriptions() {
    // Both flags are required, which makes this a subset of watchEnabledSubscriptions: a row with
    // only "automatically_update" set is in neither list.
    return watchList(
        "SELECT * FROM \"subscriptions\" WHERE \"automatically_update\" = 1 AND "
        "\"manually_update\" = 1 ORDER BY \"create_date\" ASC",
        {});
}

LiveQuery<std::vector<Model::Subscription>> SubscriptionDao::watchSearchSubscriptions(
    std::int64_t limit, const std::string& term) {
    // The escaped term is bound twice, once for the remark and once for the address, and the limit
    // comes last, as its question mark ends the statement.
    const std::string escaped = LikeTerm::escaped(term);
    return watchList("SELECT * FROM \"subscriptions\" WHERE " + LikeTerm::contains("\"remark\"") +
                         " OR " + LikeTerm::contains("\"url\"") +
                         " ORDER BY \"create_date\" ASC LIMIT ?",
                     {escaped, escaped, limit});
}
