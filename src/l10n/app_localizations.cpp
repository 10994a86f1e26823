/*
 * Picks the text table whose code equals the normalised locale name and makes its texts.
 */
#include "l10n/app_localizations.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations_tables.h"

std::unique_ptr<AppLocalizations> lookupAppLocalizations(std::string_view localeName) {
    const auto code = AppLanguage::normalizedCode(localeName);
    const auto tables = appLocalizationsTables();
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [&](const AppLocalizationsTable& t) { return t.code == code; });
    // There is no fallback to English here: a caller with an arbitrary locale name passes it
    // through AppLanguage::resolve() first, as InterfaceLanguage::set() does, or handles the
    // error.
    if (table == tables.end()) {
        throw ArgumentError(
            "AppLocalizations.delegate failed to load unsupported locale \"" +
            std::string(localeName) +
            "\". This is likely an issue with the generation of the text tables. "
            "Please report it to the developers with the locale that was asked for.");
    }
    return table->make();
}
