#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One value as SQLite stores it: NULL, a whole number, a real number or a text. Statements take
// their parameters as these, and rows are read into them.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

inline bool isNull(const SqlValue& value) {
    return std::holds_alternative<std::nullptr_t>(value);
}
