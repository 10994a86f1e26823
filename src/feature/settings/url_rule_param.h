#pragma once

#include <QString>

#include "core/model/rule_type.h"

// The argument of the domain and address rule list: its title and the one plain rule type
// (proxy, bypass or block) it edits.
struct URLRuleParam {
    QString title;
    RuleType type = RuleType::proxy;
};
