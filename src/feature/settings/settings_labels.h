#pragma once

#include <string>

#include <QString>

class AppLocalizations;
class DisplayFormat;

namespace SettingsLabels {

// The region row's text: "All (Default)" for "" or "all" in any case, else the name of the
// country of that code in the language of `format` ("Iran" for "ir" in English), else the
// upper-cased code.
QString routeLabel(const std::string& route, const AppLocalizations& texts,
                   const DisplayFormat& format);

}  // namespace SettingsLabels
