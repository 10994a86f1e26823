#pragma once

// Every member of AppLocalizations with its key, so that tests can walk all texts of a table.
// The build generates the lists from the English catalogue.

#include <string_view>
#include <vector>

#include "l10n/app_localizations.h"

struct AccessorMember {
    std::string_view key;
    QString (AppLocalizations::*get)() const;
};

struct MethodMember {
    std::string_view key;
    QString (AppLocalizations::*apply)(const QString&) const;
};

const std::vector<AccessorMember>& appLocalizationsAccessors();
const std::vector<MethodMember>& appLocalizationsMethods();
