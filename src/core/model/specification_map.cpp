#include "core/model/specification_map.h"

#include "base/errors/errors.h"

SpecificationMap::SpecificationMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) {
        set(entry.first, entry.second);
    }
}

std::string SpecificationMap::valueText(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    return fromJsonObject(StrictJson::parseObject(text));
}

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
    Json object = Json::object();
    for (const auto& [key, value] : m_entries) {
        object[key] = value;
    }
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}
