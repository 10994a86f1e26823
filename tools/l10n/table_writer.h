#pragma once

// Writes the C++ sources of the compiled text tables from checked catalogues.

#include <string>
#include <vector>

#include "catalog.h"

namespace TableWriter {

// The header of the abstract class AppLocalizations: one accessor per English text, and one method
// per English text that holds {arg}, taking its value.
std::string interfaceSource(const Catalog& english);

// One language's table: class AppLocalizations<Code> and its factory makeAppLocalizations<Code>(),
// with the English text for every key the catalogue lacks.
std::string tableSource(const Catalog& catalog, const Catalog& english);

// The list of the compiled tables, by code.
std::string registrySource(const std::vector<std::string>& codes);

// For the tests: every accessor and method of AppLocalizations with its key.
std::string membersSource(const Catalog& english);

}  // namespace TableWriter
