/*
 * Gives access to the generated country table and looks up a country by its code.
 */
#include "core/utils/country.h"

#include <algorithm>
#include <cctype>
#include <string>

// The table itself is generated from iso-codes.
std::span<const Country> countryTable();

std::span<const Country> allCountries() {
    return countryTable();
}

const Country* findCountry(std::string_view alpha2) {
    if (alpha2.size() != 2) {
        return nullptr;
    }
    std::string code(alpha2);
    // The cast to unsigned char matters: toupper is undefined for negative char values.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto countries = countryTable();
    // The binary search relies on the table ascending by upper-case code; the result points into
    // the table itself.
    const auto it =
        std::lower_bound(countries.begin(), countries.end(), code,
                         [](const Country& c, const std::string& v) { return c.alpha2 < v; });
    return it != countries.end() && it->alpha2 == code ? &*it : nullptr;
}
