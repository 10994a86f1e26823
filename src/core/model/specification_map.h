#pragma once

// A server's specification: a flat, insertion-ordered map of text keys to text values
// ("protocol", "address", "port", "ps", "private" and the keys of the protocol). Stored as the
// JSON text of an object of strings in the server record, carried inside own encrypted links.
// Maps have a few dozen entries at most, so a vector searched in order is the fastest form.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/strict_json.h"

class SpecificationMap final {
public:
    using Entry = std::pair<std::string, std::string>;

    SpecificationMap() = default;
    SpecificationMap(std::initializer_list<Entry> entries);

    // The members of a JSON object in its order, each value as text: a string unchanged, a number
    // as its decimal text, true/false, "null"; an object or a list as its compact JSON text.
    // TypeError when `object` is not an object.
    static SpecificationMap fromJsonObject(const Json& object);
    // One JSON value as text, as above.
    static std::string valueText(const Json& value);
    // FormatError for text that is no JSON, TypeError for JSON that is no object.
    static SpecificationMap fromJsonText(std::string_view text);

    const std::string* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value, or "" when the key is not there.
    std::string value(std::string_view key) const;

    // Adds the entry unless the key is there already (the first one wins); gives whether it did.
    bool insertIfAbsent(std::string key, std::string value);
    // Replaces the value in place, or appends the entry.
    void set(std::string key, std::string value);

    // The compact JSON text of an object of strings, in the map's order.
    std::string toJsonText() const;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const SpecificationMap&) const = default;

private:
    std::vector<Entry> m_entries;
};
