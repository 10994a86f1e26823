/*
 * Builds the list of a country picker and narrows it by a search text; both functions return new
 * vectors and leave their input as it was.
 */
#include "core/view/components/country_choices.h"

#include <algorithm>

#include <QString>

#include "core/utils/country.h"
#include "core/utils/utils.h"

namespace CountryChoices {

std::vector<Entry> entries(const std::vector<Entry>& leading) {
    std::vector<Entry> result = leading;
    for (const Country& country : allCountries()) {
        // Only the two-letter code decides: a country whose code is among the leading entries is
        // not listed a second time, whatever name the leading entry carries.
        const bool taken = std::any_of(leading.begin(), leading.end(), [&](const Entry& entry) {
            return entry.alpha2 == country.alpha2;
        });
        if (!taken) {
            result.push_back({Utils::getCountryName(country), std::string(country.alpha2)});
        }
    }
    return result;
}

std::vector<Entry> filter(const std::vector<Entry>& all, std::string_view search) {
    // Case folding of any script, as the names may be translated some day.
    const QString needle = QString::fromUtf8(search.data(), static_cast<qsizetype>(search.size()));
    std::vector<Entry> result;
    for (const Entry& entry : all) {
        // A nameless entry stays in under any search, and an empty search keeps everything, since
        // every string contains the empty one.
        if (entry.name.empty() ||
            QString::fromStdString(entry.name).contains(needle, Qt::CaseInsensitive)) {
            result.push_back(entry);
        }
    }
    return result;
}

}  // namespace CountryChoices
