#pragma once

// The rules that every text catalogue keeps, measured against the English one. The build refuses
// a catalogue that breaks any of them, so the compiled tables always keep them too.

#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"

namespace CatalogRules {

// The marker in a method's text where the program puts the value.
inline constexpr std::string_view argumentMarker = "{arg}";

// The languages a catalogue may be written for, ordered by code.
const std::vector<std::string_view>& languageCodes();

// The keys whose texts take the one value of a method.
const std::vector<std::string_view>& methodKeys();
bool isMethod(std::string_view key);

// Every problem of `catalog`, one message each ("de.json: `key`: what is wrong"); empty when the
// catalogue keeps every rule. The English catalogue is checked against itself.
std::vector<std::string> check(const Catalog& catalog, const Catalog& english);

}  // namespace CatalogRules
