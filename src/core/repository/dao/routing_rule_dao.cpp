/*
 * Keeps country rules as ordinary rows told apart by their type, and offers them as rows or as a
 * map from value to type. The country queries share one type condition and one list of names,
 * which must match in number. A change never edits a rule in place: replaceCountryRules deletes
 * what the value had and inserts anew, inside a transaction.
 */
#include "core/repository/dao/routing_rule_dao.h"

namespace {

// Takes exactly the three values countryTypeNames returns; a new country kind needs both changed.
constexpr std::string_view countryTypes = "\"type\" IN (?, ?, ?)";

std::vector<SqlValue> countryTypeNames() {
    return {std::string(enumName(RuleType::countryBypass)),
            std::string(enumName(RuleType::countryProxy)),
            std::string(enumName(RuleType::countryBlock))};
}

std::map<std::string, RuleType> byValue(const std::vector<RoutingRule>& rules) {
    std::map<std::string, RuleType> map;
    for (const auto& rule : rules) {
        map[rule.value] = rule.type;
    }
    return map;
}

}  // namespace

std::vector<RoutingRule> RoutingRuleDao::countryRules() {
    return selectRecords("SELECT * FROM \"routing_rules\" WHERE " + std::string(countryTypes) +
                             " ORDER BY \"value\" ASC",
                         countryTypeNames());
}

std::map<std::string, RuleType> RoutingRuleDao::loadCountryRuleMap() {
    auto rules = countryRules();
    // Inactive rules go before the map is built; otherwise an inactive row could overwrite an
    // active one with the same value.
    std::erase_if(rules, [](const RoutingRule& rule) { return !rule.status; });
    return byValue(rules);
}

LiveQuery<std::vector<RoutingRule>> RoutingRuleDao::watchCountryRules() {
    return watchList("SELECT * FROM \"routing_rules\" WHERE " + std::string(countryTypes) +
                         " ORDER BY \"value\" ASC",
                     countryTypeNames());
}

LiveQuery<std::map<std::string, RuleType>> RoutingRuleDao::watchCountryRulesMap() {
    // No status filter here, unlike loadCountryRuleMap, so a disabled rule still shows its kind.
    return watchCountryRules().map(byValue);
}

void RoutingRuleDao::clearCountryRulesForValue(const std::string& value) {
    auto parameters = countryTypeNames();
    // The value's question mark comes before the three types in the statement, so it must lead the
    // parameters.
    parameters.insert(parameters.begin(), value);
    database().execute(
        "DELETE FROM \"routing_rules\" WHERE \"value\" = ? AND " + std::string(countryTypes),
        parameters, {table().name});
}

void RoutingRuleDao::replaceCountryRules(const CountryRuleChanges& changes) {
    const DateTime now = DateTime::fromClock(database().clock().now());
    database().transaction([&] {
        for (const auto& [value, type] : changes) {
            // Clearing first also removes inactive rules and rules of another kind. With the
            // changes (A, countryProxy) and then (A, none), the second entry deletes the rule the
            // first added, and A ends without one.
            clearCountryRulesForValue(value);
            if (type) {
                upsert(
                    RoutingRule{.type = *type, .value = value, .status = true, .createDate = now});
            }
        }
    });
}

LiveQuery<std::vector<RoutingRule>> RoutingRuleDao::watchActiveRoutingRulesByType(RuleType type) {
    return watchList(
        "SELECT * FROM \"routing_rules\" WHERE \"status\" = 1 AND \"type\" = ? "
        "ORDER BY \"value\" ASC",
        {std::string(enumName(type))});
}

LiveQuery<std::vector<RoutingRule>> RoutingRuleDao::watchRoutingRulesByType(RuleType type) {
    return watchList("SELECT * FROM \"routing_rules\" WHERE \"type\" = ? ORDER BY \"value\" ASC",
                     {std::string(enumName(type))});
}
