/*
 * Rebuilds the stored list of resolved by-pass addresses in two steps under one mutex: the rule
 * addresses replace the list, then the country addresses are appended to it. A request counter
 * lets a waiting update notice that a newer one has been asked for.
 */
#include "feature/settings/bypass_address_updater.h"

#include <algorithm>
#include <unordered_set>

#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences_repository.h"

namespace {

// An absent list and an empty one count alike.
bool hasEntries(const std::optional<SettingsState::TextList>& list) {
    return list && !list->empty();
}

// The rows in the order of their ids, which is the rule table's order.
void sortByIds(std::vector<GeoDat>& rows, const std::vector<std::string>& ids) {
    // The row's index in ids; a row whose id is not found there gets ids.size() and sorts last.
    const auto place = [&ids](const GeoDat& row) {
        return std::find(ids.begin(), ids.end(), row.id.value_or("")) - ids.begin();
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const GeoDat& a, const GeoDat& b) { return place(a) < place(b); });
}

}  // namespace

BypassAddressUpdater::BypassAddressUpdater(std::shared_ptr<SharedPreferencesRepository> preferences,
                                           std::shared_ptr<Database> database,
                                           std::shared_ptr<DnsResolver> resolver)
    : m_preferences(std::move(preferences)),
      m_database(std::move(database)),
      m_resolver(std::move(resolver)) {}

// The settings are taken by value because both steps hold references to them across suspensions.
QCoro::Task<void> BypassAddressUpdater::update(SettingsState saved) {
    // The ticket is drawn before waiting for the lock. If updates 2 and 3 arrive while 1 runs, 2
    // wakes to find m_requested at 3 and returns, and 3 does the work. An update already past the
    // check runs to its end.
    const std::uint64_t ticket = ++m_requested;
    const AsyncMutex::Guard guard = co_await m_mutex.lock();
    if (ticket != m_requested) {
        co_return;
    }
    // This order matters: the first step overwrites the whole list, so it would wipe country
    // addresses added before it.
    co_await storeRuleAddresses(saved);
    co_await addCountryAddresses(saved);
}

QCoro::Task<void> BypassAddressUpdater::storeRuleAddresses(const SettingsState& saved) {
    if (!saved.routingProxyRule() || !hasEntries(saved.bypassRoutingRules())) {
        m_preferences->setBypassResolvedIps({});
        co_return;
    }
    auto resolution = m_resolver.resolveEntries(*saved.bypassRoutingRules());
    const std::vector<std::string> addresses = co_await std::move(resolution);
    // Written only once every look-up has ended; until then the previous list stays in place.
    m_preferences->setBypassResolvedIps(addresses);
}

QCoro::Task<void> BypassAddressUpdater::addCountryAddresses(const SettingsState& saved) {
    if (!saved.routingProxyRule() || !hasEntries(saved.bypassCountryRoutingRules())) {
        co_return;
    }
    const std::vector<std::string>& ids = *saved.bypassCountryRoutingRules();
    std::vector<GeoDat> categories = m_database->geoDatDao().getByIds(ids);
    sortByIds(categories, ids);
    auto resolution = m_resolver.resolveCategories(std::move(categories));
    const std::vector<std::string> found = co_await std::move(resolution);
    if (found.empty()) {
        co_return;
    }
    // Read after the await and merged without suspending: a stored A, B and a found B, C give A,
    // B, C.
    std::vector<std::string> addresses = m_preferences->getBypassResolvedIps();
    std::unordered_set<std::string> stored(addresses.begin(), addresses.end());
    for (const std::string& address : found) {
        if (stored.insert(address).second) {
            addresses.push_back(address);
        }
    }
    m_preferences->setBypassResolvedIps(addresses);
}
