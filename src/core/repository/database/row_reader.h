#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/date_time.h"
#include "core/model/enum_names.h"
#include "core/repository/database/sqlite_statement.h"

// Reads one table's columns from the current row of a query by column name. A joined query labels
// each column with its table ("vpns.ip"); the reader for prefix "vpns" then finds "ip" there.
// Without a prefix the labels are the bare column names. The labels are looked up once, when the
// reader is made for the query; the reads follow the statement from row to row.
//
// A NULL in a column read as required fails with a TypeError naming the column; an enumeration
// text that names no member fails with an ArgumentError.
class RowReader final {
public:
    RowReader(const SqliteStatement& statement, std::string table, std::string_view prefix = {});

    bool isNull(std::string_view column) const;

    std::string text(std::string_view column) const;
    std::optional<std::string> optionalText(std::string_view column) const;
    std::int64_t integer(std::string_view column) const;
    double real(std::string_view column) const;
    std::optional<double> optionalReal(std::string_view column) const;
    // A truth value: anything but 0 is true.
    bool flag(std::string_view column) const;
    // create_date, in whole seconds.
    DateTime seconds(std::string_view column) const;
    // The other dates, in milliseconds.
    DateTime milliseconds(std::string_view column) const;
    std::optional<DateTime> optionalMilliseconds(std::string_view column) const;

    template <DescribedEnum E>
    E enumeration(std::string_view column) const {
        return requireEnumFromName<E>(requiredText(column));
    }

private:
    int indexOf(std::string_view column) const;
    // The column's position, after checking that it holds a value.
    int requiredIndex(std::string_view column) const;
    std::string_view requiredText(std::string_view column) const;

    const SqliteStatement& m_statement;
    std::string m_table;
    std::vector<std::pair<std::string, int>> m_columns;
    mutable std::size_t m_next = 0;
};
