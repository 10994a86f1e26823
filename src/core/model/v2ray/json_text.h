#pragma once

// The compact JSON text of a record, written straight from its fields: the same text as
// toJson(record).dump() with invalid UTF-8 replaced, without building the JSON tree first (the
// configuration text is made for every connection and every server test).

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// A JSON string of the text.
void appendJsonString(std::string& out, std::string_view text);

template <class T>
void appendJsonText(std::string& out, const T& value);

template <Record R>
void appendRecordJsonText(std::string& out, const R& record) {
    out += '{';
    bool first = true;
    forEachWrittenMember(record, [&](std::string_view name, const auto& value) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendJsonString(out, name);
        out += ':';
        appendJsonText(out, value);
    });
    out += '}';
}

template <class T>
void appendJsonText(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        appendJsonString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    } else if constexpr (WireEnum<T>) {
        appendJsonString(out, wireText(value));
    } else if constexpr (isJsonValue<T>) {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if constexpr (TextKeyedMap<T>) {
        out += '{';
        const char* separator = "";
        for (const auto& [key, entry] : value) {
            out += separator;
            appendJsonString(out, key);
            out += ':';
            appendJsonText(out, entry);
            separator = ",";
        }
        out += '}';
    } else if constexpr (ValueList<T>) {
        out += '[';
        const char* separator = "";
        for (const auto& element : value) {
            out += separator;
            appendJsonText(out, element);
            separator = ",";
        }
        out += ']';
    } else {
        appendRecordJsonText(out, value);
    }
}

template <Record R>
std::string toJsonText(const R& record) {
    std::string out;
    out.reserve(4096);
    appendRecordJsonText(out, record);
    return out;
}

}  // namespace V2Ray
