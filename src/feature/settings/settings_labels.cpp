/*
 * Picks the region row's text by trying the all-regions case first, then a known country, then the
 * bare code.
 */
#include "feature/settings/settings_labels.h"

#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace SettingsLabels {

QString routeLabel(const std::string& route, const AppLocalizations& texts,
                   const DisplayFormat& format) {
    // Upper-casing first lets one comparison cover "all", "All" and "ALL", and gives the country
    // lookup one spelling.
    const QString upper = QString::fromStdString(route).toUpper();
    if (upper.isEmpty() || upper == QStringLiteral("ALL")) {
        return texts.routeAll();
    }
    if (const Country* country = findCountry(upper.toStdString())) {
        return QString::fromStdString(Utils::getCountryName(*country, format));
    }
    return upper;
}

}  // namespace SettingsLabels
