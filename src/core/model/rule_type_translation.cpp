/*
 * Maps the seven rule kinds to three localised words, pairing each country kind with its plain
 * counterpart.
 */
#include "core/model/rule_type_translation.h"

#include "l10n/app_localizations.h"

namespace RuleTypeX {

QString getTranslation(RuleType type, const AppLocalizations& texts) {
    switch (type) {
        case RuleType::proxy:
        case RuleType::countryProxy:
            return texts.proxy();
        case RuleType::bypass:
        case RuleType::countryBypass:
            return texts.bypass();
        case RuleType::block:
        case RuleType::countryBlock:
            return texts.block();
        case RuleType::none:
            break;
    }
    // Reached by `none` and by a value outside the enumeration.
    return QStringLiteral("none");
}

}  // namespace RuleTypeX
