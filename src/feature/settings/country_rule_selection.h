#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/model/rule_type.h"
#include "core/repository/dao/routing_rule_dao.h"

// The choices of the geo entry list before they are saved: per entry, block, bypass, proxy or
// none over the stored rules. Only entries the user changed are saved, so a stored rule the user
// switched off elsewhere stays as it is.
class CountryRuleSelection final {
public:
    void setStored(std::map<std::string, RuleType> stored) { m_stored = std::move(stored); }

    // The pending choice when there is one (none included), else the stored rule.
    std::optional<RuleType> shown(const std::string& id) const;
    // The type again clears the entry; another type replaces it.
    void toggle(const std::string& id, RuleType type);
    // Sets the entry's choice, as the detail screen saved it.
    void set(const std::string& id, std::optional<RuleType> type) { m_pending[id] = type; }
    // The entries whose choice differs from what is stored.
    RoutingRuleDao::CountryRuleChanges changes() const;

private:
    std::optional<RuleType> stored(const std::string& id) const;

    std::map<std::string, RuleType> m_stored;
    std::map<std::string, std::optional<RuleType>> m_pending;
};
