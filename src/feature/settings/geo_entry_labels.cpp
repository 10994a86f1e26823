/*
 * Builds display texts and picture paths from geo entries and rule types, keeping no state.
 * label() and icon() both depend on the entry's geo type, since a country is looked for only
 * outside the site kind, while the two type labels map enumeration values to localized texts.
 */
#include "feature/settings/geo_entry_labels.h"

#include <QFile>

#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace GeoEntryLabels {

QString label(const GeoDatLite& entry, const DisplayFormat& format) {
    const QString code = QString::fromStdString(entry.countryType);
    if (!entry.remarks || entry.remarks->empty()) {
        return code;
    }
    std::string remark = *entry.remarks;
    if (entry.geoType == GeoType::ip) {
        // The call without a format gives the name to compare with, the call with one the name to
        // show. A code that findCountry does not know leaves the remark as it is.
        if (const Country* country = findCountry(entry.countryType);
            country && Utils::getCountryName(*country) == remark) {
            remark = Utils::getCountryName(*country, format);
        }
    }
    return code + QStringLiteral(" (") + format.isolated(QString::fromStdString(remark)) +
           QStringLiteral(")");
}

QString icon(const GeoDatLite& entry) {
    if (entry.geoType == GeoType::site) {
        return QStringLiteral(":/assets/site.png");
    }
    // "IR" becomes "ir", while a code of any other length, such as "private", becomes empty and so
    // asks for the same picture as the fallback below.
    const std::string code = entry.countryType.size() == 2
                                 ? QString::fromStdString(entry.countryType).toLower().toStdString()
                                 : std::string();
    const QString flag = Utils::getCountryImage(code, true);
    // A region code of the data without a flag picture ("AP", "UK") is a range without a country,
    // not an empty flag.
    return QFile::exists(flag) ? flag : Utils::getCountryImage("", true);
}

QString ruleTypeLabel(RuleType type, const AppLocalizations& texts) {
    switch (type) {
        case RuleType::block:
        case RuleType::countryBlock:
            return texts.block();
        case RuleType::bypass:
        case RuleType::countryBypass:
            return texts.bypass();
        case RuleType::proxy:
        case RuleType::countryProxy:
            return texts.proxy();
        // Listed by name instead of under a default label, so that compiler switch warnings can
        // point out a RuleType added later without a text. It yields a null QString.
        case RuleType::none:
            break;
    }
    return QString();
}

QString geoTypeLabel(GeoType type, const AppLocalizations& texts) {
    return type == GeoType::ip ? texts.ip() : texts.site();
}

}  // namespace GeoEntryLabels
