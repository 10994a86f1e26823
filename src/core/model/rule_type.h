#pragma once

// What a stored routing rule does. The first three are the kinds of the user's domain and address
// rules, the country kinds those of the rules on geo categories; `none` has no rule meaning. The
// wire name (JSON, database) is the member's name.

#include "core/model/enum_names.h"

enum class RuleType { proxy, bypass, block, countryBypass, countryProxy, countryBlock, none };

constexpr EnumDescription<7> describeEnum(RuleType) {
    return {"RuleType",
            {"proxy", "bypass", "block", "countryBypass", "countryProxy", "countryBlock", "none"}};
}
