#pragma once

// The text tables compiled from the catalogues present in l10n/catalog (the build generates
// their sources). A language without a catalogue has no table and is not offered.

#include <memory>
#include <span>
#include <string_view>

#include "l10n/app_localizations.h"

struct AppLocalizationsTable {
    std::string_view code;
    std::unique_ptr<AppLocalizations> (*make)();
};

// Ordered by code.
std::span<const AppLocalizationsTable> appLocalizationsTables();
