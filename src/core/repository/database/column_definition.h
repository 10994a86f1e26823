#pragma once

#include <cstddef>
#include <optional>
#include <string>

// One column of a stored table: how it is declared and which rules a write must keep.
struct ColumnDefinition {
    // What the application supplies on insert when the row leaves the column out.
    enum class InsertDefault { None, RandomUuid, CurrentMillis };

    std::string name;
    std::string sqlType;  // TEXT, INTEGER or REAL
    bool nullable = false;
    std::string sqlDefault;                // the SQL after DEFAULT, empty when there is none
    bool isFlag = false;                   // a truth value, checked to be 0 or 1
    std::optional<std::size_t> maxLength;  // in UTF-16 code units
    bool requiredOnInsert = false;
    InsertDefault insertDefault = InsertDefault::None;
    // Columns written through a converter (dates, enumerations, lists) are not validated: the
    // converter makes their values.
    bool converted = false;

    // The definition as CREATE TABLE and ADD COLUMN write it: "\"public\" INTEGER NOT NULL
    // DEFAULT 1 CHECK (\"public\" IN (0, 1))".
    std::string definition() const;
};
