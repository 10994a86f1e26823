#pragma once

// The active country rules that the core configuration builder applies: for each geo category
// with an active country rule, its id and the rule's kind (in ascending order of the id), and the
// categories that still exist, by id. A selection whose category was deleted is still a selection
// but adds no rule.

#include <map>
#include <string>

#include "core/model/geo_dat.h"
#include "core/model/rule_type.h"

struct GeoCountryRules {
    std::map<std::string, RuleType> selections;
    std::map<std::string, GeoDat> geoDatsById;

    // The one instance without any rule, shared by every caller that has none.
    static const GeoCountryRules& empty();

    bool hasSelections() const { return !selections.empty(); }
};
