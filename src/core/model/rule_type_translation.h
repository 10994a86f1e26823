#pragma once

// The name under which the routing-rule screens show a rule's kind.

#include <QString>

#include "core/model/rule_type.h"

class AppLocalizations;

namespace RuleTypeX {

// The localised "Proxy", "Bypass" or "Block"; a country kind reads as the kind it applies, and
// `none` is "none" in every language.
QString getTranslation(RuleType type, const AppLocalizations& texts);

}  // namespace RuleTypeX
