#pragma once

// The rules that every text catalogue keeps, measured against the English one. The build refuses
// a catalogue that breaks any of them, so the compiled tables always keep them too. A catalogue may
// lack a text of the English one: its table shows the English text until it is translated.

#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"

namespace CatalogRules {

// The marker in a text where the program puts a value: an English text that holds it becomes a
// method taking that value, every other text an accessor.
inline constexpr std::string_view argumentMarker = "{arg}";

// The languages a catalogue may be written for, ordered by code.
const std::vector<std::string_view>& languageCodes();

// Whether `text` holds the marker, so that its key is a method.
bool takesValue(std::string_view text);

// Every problem of `catalog`, one message each ("de.json: `key`: what is wrong"); empty when the
// catalogue keeps every rule. The English catalogue is checked against itself.
// (A key the catalogue lacks is not a problem.)
std::vector<std::string> check(const Catalog& catalog, const Catalog& english);

// The keys of `english` that `catalog` lacks, in the English order.
std::vector<std::string> missingKeys(const Catalog& catalog, const Catalog& english);

}  // namespace CatalogRules
