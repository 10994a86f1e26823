#pragma once

// The texts of the interface in one language. AppLocalizations has one accessor per text of
// l10n/catalog/en.json, named by its key, and one method per text that holds the marker {arg},
// taking the value that goes there (numbers already turned into decimal text by the caller). The
// build generates the class from en.json and one table per language from its catalogue (whose
// README gives the rules they keep); the tables hold no state. Adding a text is adding it to the
// catalogues.

#include <memory>
#include <string_view>

#include "l10n/app_localizations_interface.h"

// A new table for a language of AppLanguage::supportedCodes(), given by code or locale name
// ("pt_BR" gives the Portuguese table); ArgumentError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(std::string_view localeName);
