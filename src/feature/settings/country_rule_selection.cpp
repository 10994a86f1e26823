/*
 * Lays the user's pending choices over the stored rules and reports only real differences.
 */
#include "feature/settings/country_rule_selection.h"

std::optional<RuleType> CountryRuleSelection::stored(const std::string& id) const {
    const auto it = m_stored.find(id);
    return it == m_stored.end() ? std::nullopt : std::optional(it->second);
}

std::optional<RuleType> CountryRuleSelection::shown(const std::string& id) const {
    const auto it = m_pending.find(id);
    // A pending none is returned as none and does not fall back to the stored rule.
    return it == m_pending.end() ? stored(id) : it->second;
}

void CountryRuleSelection::toggle(const std::string& id, RuleType type) {
    const std::optional<RuleType> next =
        shown(id) == type ? std::nullopt : std::optional<RuleType>(type);
    m_pending[id] = next;
}

RoutingRuleDao::CountryRuleChanges CountryRuleSelection::changes() const {
    RoutingRuleDao::CountryRuleChanges result;
    for (const auto& [id, type] : m_pending) {
        // With block stored, toggling block twice leaves a pending block that equals the stored
        // rule, so nothing is reported.
        if (type != stored(id)) {
            result.emplace_back(id, type);
        }
    }
    return result;
}
