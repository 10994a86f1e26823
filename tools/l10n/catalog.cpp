/*
 * Turns the JSON of one language into a Catalog, entry by entry in file order, or throws
 * CatalogError with the file name and the reason. The SAX parser calls CatalogSax, which appends
 * to the catalogue it was given. A callback that returns false ends the parse, and the reason
 * waits in the handler until parseCatalog puts it into the exception. Lookups afterwards walk the
 * entries from the front.
 */
#include "catalog.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

// Accepts exactly one object whose members are all strings, and refuses a key given twice, which
// an ordinary parse would silently resolve to the last text.
class CatalogSax final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit CatalogSax(Catalog& catalog) : m_catalog(catalog) {}

    bool null() override { return refuse("a text must be a JSON string, not null"); }
    bool boolean(bool) override { return refuse("a text must be a JSON string, not true/false"); }
    bool number_integer(number_integer_t) override { return refuseNumber(); }
    bool number_unsigned(number_unsigned_t) override { return refuseNumber(); }
    bool number_float(number_float_t, const string_t&) override { return refuseNumber(); }
    bool binary(binary_t&) override { return refuse("unexpected binary value"); }
    bool start_array(std::size_t) override {
        return refuse("a text must be a JSON string, not an array");
    }
    bool end_array() override { return false; }

    bool start_object(std::size_t) override {
        // The outer object arrives at depth 0 and passes; an object given as a member's value
        // arrives at depth 1 and is refused under that member's key.
        if (m_depth++ > 0) {
            return refuse("a text must be a JSON string, not an object");
        }
        return true;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }
    bool key(string_t& key) override {
        // Stored before the duplicate test, so that the refusal names the repeated key.
        m_key = key;
        if (!m_keys.insert(key).second) {
            return refuse("the key appears twice");
        }
        return true;
    }
    bool string(string_t& text) override {
        if (m_depth == 0) {
            return refuse("the file must hold one JSON object");
        }
        m_catalog.entries.push_back({m_key, text});
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        m_error = error.what();
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    bool refuseNumber() { return refuse("a text must be a JSON string, not a number"); }
    bool refuse(std::string message) {
        // A fault outside the object, such as a bare number at the top, belongs to no key and is
        // reported without one.
        if (!m_key.empty() && m_depth > 0) {
            message = "`" + m_key + "`: " + message;
        }
        m_error = std::move(message);
        return false;
    }

    Catalog& m_catalog;
    int m_depth = 0;
    std::string m_key;
    std::set<std::string> m_keys;
    std::string m_error;
};

}  // namespace

const std::string* Catalog::find(std::string_view key) const {
    for (const auto& entry : entries) {
        if (entry.key == key) {
            // Points into `entries`, so it holds only until that vector changes or the catalogue
            // is destroyed.
            return &entry.text;
        }
    }
    return nullptr;
}

Catalog parseCatalog(std::string code, std::string_view json) {
    Catalog catalog{std::move(code), {}};
    CatalogSax sax(catalog);
    // A failed parse that left no message gets a general one.
    if (!nlohmann::json::sax_parse(json, &sax) || !sax.error().empty()) {
        throw CatalogError(
            catalog.code +
            ".json: " + (sax.error().empty() ? "the file must hold one JSON object" : sax.error()));
    }
    return catalog;
}

Catalog readCatalog(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw CatalogError(file.filename().string() + ": cannot be read");
    }
    std::ostringstream content;
    content << in.rdbuf();
    // `de.json` gives the code `de`, by which the rules later choose.
    return parseCatalog(file.stem().string(), content.str());
}
