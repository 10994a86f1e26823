#pragma once

#include <optional>

#include "core/model/rule_type.h"
#include "core/repository/dao/geo_dat_lite.h"

// The argument of the detail screen of one geo entry: the entry and its current rule.
struct GeoRuleDetailArgs {
    GeoDatLite entry;
    std::optional<RuleType> ruleType;
};

// What the detail screen closes with after a Save: the rule it stored (none deletes). Closing it
// otherwise gives no value at all, so that the list keeps its pending choice.
struct GeoRuleDetailSaved {
    std::optional<RuleType> ruleType;
};
