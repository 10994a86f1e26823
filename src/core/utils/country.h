#pragma once

#include <span>
#include <string_view>

// One entry of the country data set (ISO 3166-1, from Debian's iso-codes, compiled in at build
// time).
struct Country {
    std::string_view alpha2;  // upper case, "DE"
    std::string_view name;    // the common English name where the standard gives one, "Germany"
};

// Every country, in ascending order of the code.
std::span<const Country> allCountries();
// The country of a two-letter code in any case, or nullptr.
const Country* findCountry(std::string_view alpha2);
