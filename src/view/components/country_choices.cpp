/*
 * Builds and filters the rows of the countries picker without touching widgets. entries() stores a
 * country's localized name beside its English one, and filter() matches against both, so either
 * name finds the country.
 */
#include "view/components/country_choices.h"

#include <algorithm>

#include <QString>

#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "l10n/display_format.h"

namespace CountryChoices {

std::vector<Entry> entries(const DisplayFormat& format, const std::vector<Entry>& leading) {
    const DisplayFormat& english = DisplayFormat::of("en");
    std::vector<Entry> result = leading;
    for (const Country& country : allCountries()) {
        // Codes are compared exactly, letter case included: a leading "DE" keeps the country "DE"
        // out, while "de" would let it appear a second time.
        const bool taken = std::any_of(leading.begin(), leading.end(), [&](const Entry& entry) {
            return entry.alpha2 == country.alpha2;
        });
        if (!taken) {
            result.push_back({Utils::getCountryName(country, format), std::string(country.alpha2),
                              Utils::getCountryName(country, english)});
        }
    }
    return result;
}

std::vector<Entry> filter(const std::vector<Entry>& all, std::string_view search) {
    // Case folding of any script: the shown names are in the interface's language.
    const QString needle = QString::fromUtf8(search.data(), static_cast<qsizetype>(search.size()));
    const auto holds = [&](const std::string& name) {
        return QString::fromStdString(name).contains(needle, Qt::CaseInsensitive);
    };
    std::vector<Entry> result;
    for (const Entry& entry : all) {
        // An empty search text is contained in every name, so it keeps all entries.
        if (entry.name.empty() || holds(entry.name) || holds(entry.englishName)) {
            result.push_back(entry);
        }
    }
    return result;
}

}  // namespace CountryChoices
