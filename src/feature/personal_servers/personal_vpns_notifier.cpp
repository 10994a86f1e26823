/*
 * Runs the query behind the personal list and turns its rows into states. A search, filter or
 * clear goes through restart(), which stores the new terms in the state first, because the query
 * is built from the state. fetchMore() repeats the query with a higher limit. Rows come back
 * through the listener, which writes them into the state together with the limit that gave them.
 */
#include "feature/personal_servers/personal_vpns_notifier.h"

#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"

const Provider<PersonalVPNsNotifier> personalVPNsNotifier{
    "personalVPNsNotifier",
    [](ProviderContainer& container) {
        return std::make_shared<PersonalVPNsNotifier>(container.read(databaseProvider),
                                                      container.read(configProvider)->clientId);
    },
    ProviderLifetime::WhileWatched};

PersonalVPNsNotifier::PersonalVPNsNotifier(std::shared_ptr<Database> database, std::string clientId)
    : StateNotifier(PersonalVPNsState{}),
      m_database(std::move(database)),
      m_clientId(std::move(clientId)) {
    // The pending state only sizes the first query; the notifier then shows the empty state
    // until the query answers.
    restart({.currentBatch = pageStep, .loading = true});
    setState(PersonalVPNsState{});
}

void PersonalVPNsNotifier::search(std::string term) {
    // The subscription is carried over, so a search stays within the current filter.
    restart({.currentBatch = pageStep,
             .searchTerm = std::move(term),
             .loading = true,
             .subscription = state().subscription});
}

void PersonalVPNsNotifier::filter(std::string subscriptionId) {
    restart({.currentBatch = pageStep, .loading = true, .subscription = std::move(subscriptionId)});
}

void PersonalVPNsNotifier::clear() {
    restart({.currentBatch = pageStep, .loading = true});
}

void PersonalVPNsNotifier::fetchMore() {
    // A full page means there may be more: 100 rows at a limit of 100 ask for 150, while 80 rows
    // end the paging. Until the answer comes currentBatch stays at 100, so a repeated call asks
    // for 150 again.
    if (static_cast<std::int64_t>(state().vpns.size()) >= state().currentBatch) {
        m_query.cancel();
        subscribeToVPNsTable();
        return;
    }
    setState(state().copyWith({.loading = false}));
}

void PersonalVPNsNotifier::restart(PersonalVPNsState first) {
    setState(std::move(first));
    m_query.cancel();
    subscribeToVPNsTable();
}

void PersonalVPNsNotifier::subscribeToVPNsTable() {
    const std::int64_t limit = state().currentBatch + pageStep;
    const std::uint64_t query = ++m_latestQuery;
    m_query = m_database->vpnDao()
                  .watchYourVpnsWithStatus(m_clientId, {.limit = limit,
                                                        .subscription = state().subscription,
                                                        .term = state().searchTerm})
                  .listen([this, query, limit](const std::vector<VpnWithStatus>& rows) {
                      if (query != m_latestQuery) {
                          return;
                      }
                      // Only the rows and their limit change; term, filter and loading stay as the
                      // state has them.
                      setState(state().copyWith({.vpns = rows, .currentBatch = limit}));
                  });
}
