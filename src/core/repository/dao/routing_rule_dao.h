#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/routing_rule.h"
#include "core/syncing/base_sync_dao.h"

// The user's routing rules (table routing_rules). The country rules are those of the kinds
// countryBypass, countryProxy and countryBlock; their value is a geo category's id.
class RoutingRuleDao final : public BaseSyncDao<RoutingRule> {
public:
    using BaseSyncDao::BaseSyncDao;
    // Geo category id → the kind chosen for it, or none to clear its rules; applied in order.
    using CountryRuleChanges = std::vector<std::pair<std::string, std::optional<RuleType>>>;

    // The active country rules as category id → kind (a later row of the same id wins).
    std::map<std::string, RuleType> loadCountryRuleMap();
    // Every country rule, active or not, by value.
    LiveQuery<std::vector<RoutingRule>> watchCountryRules();
    // The same as category id → kind, whatever the rule's status.
    LiveQuery<std::map<std::string, RuleType>> watchCountryRulesMap();
    // In one transaction, for every entry: remove the category's country rules, then, when a kind
    // is given, add one active rule of that kind made now. All entries or, on a failure, none.
    void replaceCountryRules(const CountryRuleChanges& changes);
    // The active rules of one kind, by value.
    LiveQuery<std::vector<RoutingRule>> watchActiveRoutingRulesByType(RuleType type);
    // Every rule of one kind, by value.
    LiveQuery<std::vector<RoutingRule>> watchRoutingRulesByType(RuleType type);

private:
    std::vector<RoutingRule> countryRules();
    void clearCountryRulesForValue(const std::string& value);
};
