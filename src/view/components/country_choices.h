#pragma once

#include <string>
#include <string_view>
#include <vector>

class DisplayFormat;

// The rows of the countries picker, apart from its widgets.
namespace CountryChoices {

struct Entry {
    std::string name;    // the name shown, in the interface's language; may be empty
    std::string alpha2;  // upper case as the country data has it; "" for the all-countries entry
    std::string englishName;  // the English name, which a search finds too; may be empty
};

// Every country in the data's order, named in the language of `format`, after the given leading
// entries; a country whose code a leading entry has is left out.
std::vector<Entry> entries(const DisplayFormat& format, const std::vector<Entry>& leading = {});
// The entries whose shown or English name contains the search text, ignoring letter case; an
// entry without a name always passes.
std::vector<Entry> filter(const std::vector<Entry>& all, std::string_view search);

}  // namespace CountryChoices
