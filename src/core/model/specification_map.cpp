/*
 * Keeps text pairs in a vector and finds them by a linear scan, so the order of insertion carries
 * through to the JSON text. set and insertIfAbsent search before they append, which keeps their
 * keys unique; the two JSON readers fill the vector directly, without that search.
 */
#include "core/model/specification_map.h"

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/json/json_writer.h"

SpecificationMap::SpecificationMap(std::initializer_list<Entry> entries) {
    // A repeated key keeps its first position but takes the last value: a=1, b=2, a=3 gives a=3,
    // b=2.
    for (const Entry& entry : entries) {
        set(entry.first, entry.second);
    }
}

std::string SpecificationMap::valueText(const Json& value) {
    // Strings skip the writer, which would add quotes: the text "443" and the number 443 both
    // become 443.
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return JsonWriter::compact(value);
}

SpecificationMap SpecificationMap::fromJsonObject(const Json& object) {
    if (!object.is_object()) {
        throw TypeError("Server specification is not a JSON object");
    }
    SpecificationMap map;
    map.m_entries.reserve(object.size());
    for (const auto& [key, value] : object.items()) {
        map.m_entries.emplace_back(key, valueText(value));
    }
    return map;
}

SpecificationMap SpecificationMap::fromJsonText(std::string_view text) {
    std::optional<BoundedJson::Members> members = BoundedJson::tryParseMembers(text);
    if (!members) {
        throw FormatError("Text is not valid JSON");
    }
    SpecificationMap map;
    map.m_entries = std::move(*members);
    return map;
}

// The pointer leads into the vector, so a later append may invalidate it.
const std::string* SpecificationMap::find(std::string_view key) const {
    for (const Entry& entry : m_entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string SpecificationMap::value(std::string_view key) const {
    const std::string* found = find(key);
    // A missing key and a stored empty value look alike here; find() tells them apart.
    return found ? *found : std::string();
}

bool SpecificationMap::insertIfAbsent(std::string key, std::string value) {
    if (contains(key)) {
        return false;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    return true;
}

void SpecificationMap::set(std::string key, std::string value) {
    for (Entry& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

std::string SpecificationMap::toJsonText() const {
    std::size_t size = 2;
    for (const auto& [key, value] : m_entries) {
        // The 6 is four quotes, a colon and a comma. Escapes can exceed the estimate, and the
        // string then simply grows.
        size += key.size() + value.size() + 6;
    }
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, value] : m_entries) {
        if (out.size() > 1) {
            out += ',';
        }
        JsonWriter::appendString(out, key);
        out += ':';
        JsonWriter::appendString(out, value);
    }
    out += '}';
    return out;
}
