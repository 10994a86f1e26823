#pragma once

#include <string>

#include <QString>

class AppLocalizations;

namespace SettingsLabels {

// The region row's text: "All (Default)" for "" or "all" in any case, else the name of the
// country of that code ("Iran" for "ir"), else the upper-cased code.
QString routeLabel(const std::string& route, const AppLocalizations& texts);

}  // namespace SettingsLabels
