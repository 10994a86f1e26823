#pragma once

// A text catalogue: the texts of one language, keyed by the member names of the text table, in
// the order of the file.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct CatalogEntry {
    std::string key;
    std::string text;
};

struct Catalog {
    std::string code;  // the language code, taken from the file name
    std::vector<CatalogEntry> entries;

    // The text of `key`, or nullptr when the catalogue lacks it.
    const std::string* find(std::string_view key) const;
};

// A catalogue that cannot be read at all (no JSON, not one flat object of texts, a key twice).
class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Catalog parseCatalog(std::string code, std::string_view json);
// Reads `<code>.json`.
Catalog readCatalog(const std::filesystem::path& file);
