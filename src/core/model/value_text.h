#pragma once

// The text form of record fields: texts as they are, flags as true/false, enumeration members as
// "Type.member", absent values as null, lists as [a, b], maps as {key: value}, JSON as compact
// JSON text, and nested records through their own toString (found by argument-dependent lookup).

#include <string>
#include <type_traits>

#include "core/model/enum_names.h"
#include "core/model/value_traits.h"

template <class T>
void appendValueText(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        out += value;
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (DescribedEnum<T>) {
        out += enumText(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        out += std::to_string(value);
    } else if constexpr (isOptionalValue<T>) {
        if (value) {
            appendValueText(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (isJsonValue<T>) {
        out += value.dump();
    } else if constexpr (TextKeyedMap<T>) {
        out += '{';
        const char* separator = "";
        for (const auto& [key, entry] : value) {
            out += separator;
            out += key;
            out += ": ";
            appendValueText(out, entry);
            separator = ", ";
        }
        out += '}';
    } else if constexpr (ValueList<T>) {
        out += '[';
        const char* separator = "";
        for (const auto& element : value) {
            out += separator;
            appendValueText(out, element);
            separator = ", ";
        }
        out += ']';
    } else {
        out += toString(value);
    }
}
