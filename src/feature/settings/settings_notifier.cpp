/*
 * Keeps the settings record in memory and passes every setter's edit through change(), which
 * replaces the state with an altered copy. The constructor reads the stored fields, then starts a
 * chain of database listeners that fills the rule lists one after another. submit() writes the
 * record and renews m_stored, the baseline that hasUnsavedChanges() compares with and
 * discardChanges() goes back to. The address update that follows a save runs in a coroutine with
 * its own references, so it does not need the notifier to stay alive.
 */
#include "feature/settings/settings_notifier.h"

#include <utility>
#include <vector>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "feature/settings/bypass_address_updater.h"
#include "feature/settings/settings_numbers.h"
#include "feature/settings/settings_preferences.h"

namespace {

using ListChange = FieldChange<std::optional<SettingsState::TextList>> SettingsState::Changes::*;

// Pairs the rule type to query with the member of Changes that receives its values, so
// loadRuleList() needs no branch for each list.
struct RuleListSource {
    RuleType type;
    ListChange field;
};

// The order in which the lists are loaded.
constexpr RuleListSource ruleListSources[] = {
    {RuleType::countryBypass, &SettingsState::Changes::bypassCountryRoutingRules},
    {RuleType::bypass, &SettingsState::Changes::bypassRoutingRules},
    {RuleType::proxy, &SettingsState::Changes::proxyRoutingRules},
    {RuleType::block, &SettingsState::Changes::blockRoutingRules},
};

// Both parameters are taken by value, which puts them in the coroutine's frame until the update
// ends. References could dangle once it suspends, as submit() returns without waiting.
QCoro::Task<void> updateInBackground(std::shared_ptr<BypassAddressUpdater> updater,
                                     SettingsState saved) {
    auto update = updater->update(std::move(saved));
    co_await std::move(update);
}

}  // namespace

// The pointers are copied into m_database and m_preferences before they are moved into the
// updater. That relies on the order in which the header declares the members: with
// m_bypassAddresses declared first, the copies would be null.
SettingsNotifier::SettingsNotifier(std::shared_ptr<SharedPreferencesRepository> preferences,
                                   std::shared_ptr<Database> database,
                                   std::shared_ptr<DnsResolver> resolver)
    : StateNotifier<SettingsState>(SettingsPreferences::read(*preferences)),
      m_database(database),
      m_preferences(preferences),
      m_bypassAddresses(std::make_shared<BypassAddressUpdater>(
          std::move(preferences), std::move(database), std::move(resolver))),
      m_stored(state()) {
    loadRuleList(0);
}

SettingsNotifier::~SettingsNotifier() = default;

void SettingsNotifier::loadRuleList(std::size_t index) {
    // Indexes 0 to 3 each load a list; index 4 equals the table's size and ends the chain.
    if (index == std::size(ruleListSources)) {
        m_ruleLoad.cancel();
        return;
    }
    const RuleListSource source = ruleListSources[index];
    // The first result comes on a later turn, so an edit made meanwhile is kept; only that result
    // counts. A failed query ends the load, as the error goes to the guarded zone.
    const auto query = m_database->routingRuleDao().watchActiveRoutingRulesByType(source.type);
    m_ruleLoad = query.listen(
        [this, index, source](const std::vector<RoutingRule>& active) {
            SettingsState::TextList values;
            values.reserve(active.size());
            for (const RoutingRule& rule : active) {
                values.push_back(rule.value);
            }
            // Names just this one list, and change() applies it to the state as it is now, so
            // edits made to other fields while the query ran survive.
            SettingsState::Changes changes;
            changes.*source.field = std::move(values);
            change(std::move(changes));
            // Kept as the last statement: it replaces or cancels the subscription whose listener
            // is running, so the captures should not be used after it.
            loadRuleList(index + 1);
        },
        [this](std::exception_ptr error) {
            m_ruleLoad.cancel();
            GuardedZone::report(std::move(error));
        });
}

void SettingsNotifier::submit() {
    const SettingsState saved = state();
    SettingsPreferences::write(saved, *m_preferences);
    // Reached only when write() did not throw. After a failed save the old baseline stays, and
    // hasUnsavedChanges() goes on reporting the edits.
    m_stored = saved;
    spawnGuarded(updateInBackground(m_bypassAddresses, saved));
}

bool SettingsNotifier::hasUnsavedChanges() const {
    // Lays the stored fields of m_stored over the current state and compares the outcome with that
    // state. Fields outside the store are the same on both sides and so cannot count as a
    // difference.
    return SettingsPreferences::withStoredFields(m_stored, state()) != state();
}

void SettingsNotifier::discardChanges() {
    // Assigning m_stored outright would also put back its rule lists, which may be older than the
    // loaded ones or not filled at all; the overlay keeps the current lists.
    setState(SettingsPreferences::withStoredFields(m_stored, state()));
}

void SettingsNotifier::change(SettingsState::Changes changes) {
    setState(state().copyWith(std::move(changes)));
}

// The member pointer lets one method serve every int field. The typed text is cut and clamped
// rather than refused for size: "12.7" sets 12.
void SettingsNotifier::changeWholeNumber(FieldChange<int> SettingsState::Changes::*field,
                                         std::string_view text) {
    if (const std::optional<int> number = SettingsNumbers::wholeNumber(text)) {
        SettingsState::Changes changes;
        changes.*field = *number;
        change(std::move(changes));
    }
}

void SettingsNotifier::setConnectionMode(std::optional<ConnectionMode> mode) {
    change({.mode = mode.value_or(defaultConnectionMode)});
}

void SettingsNotifier::setSocketTimeout(std::string_view text) {
    if (const auto number = SettingsNumbers::integer(text, "socketTimeout")) {
        change({.socketTimeout = *number});
    }
}

void SettingsNotifier::setAllowConnectionsFromLAN(bool value) {
    // The record is replaced twice, address first, so between the two calls it holds the new
    // address with the old flag.
    change({.serverIp = value ? "0.0.0.0" : "127.0.0.1"});
    change({.allowConnectionsFromLAN = value});
}
void SettingsNotifier::setTLSFragmentSize(std::string text) {
    if (!text.empty()) {
        change({.tlsFragmentSize = std::move(text)});
    }
}
void SettingsNotifier::setTLSFragmentSleep(std::string text) {
    if (!text.empty()) {
        change({.tlsFragmentSleep = std::move(text)});
    }
}
void SettingsNotifier::setPredefinedRules(std::optional<PredefinedRules> rules) {
    change({.predefinedRules = rules.value_or(PredefinedRules::globalProxy)});
}
void SettingsNotifier::setDomainStrategy(std::optional<DomainStrategy> strategy) {
    change({.domainStrategy = strategy.value_or(DomainStrategy::ipIfNonMatch)});
}
void SettingsNotifier::setRoutingRuleByType(RuleType type, SettingsState::TextList values) {
    switch (type) {
        case RuleType::proxy:
            change({.proxyRoutingRules = std::move(values)});
            return;
        case RuleType::bypass:
            change({.bypassRoutingRules = std::move(values)});
            return;
        case RuleType::block:
            change({.blockRoutingRules = std::move(values)});
            return;
        // countryBypass ends here as well, although the record has a list for it: loadRuleList()
        // fills that one from the rule table.
        default:
            return;
    }
}
