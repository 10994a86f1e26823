#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/repository/database/column_definition.h"

// One stored table: its columns in declaration order, the primary key "id" and its unique keys.
struct TableDefinition {
    std::string name;
    std::vector<ColumnDefinition> columns;
    std::vector<std::vector<std::string>> uniqueKeys;

    // The column of that name, or null.
    const ColumnDefinition* column(std::string_view columnName) const;

    std::string createStatement() const;
    // Every column for a joined query, each labelled with the table's name: "\"vpns\".\"ip\"
    // AS \"vpns.ip\"", …, as RowReader with that prefix reads them. A column named in `blank` is
    // given as the empty text instead of its value, which is then neither read nor copied.
    std::string labelledColumns(std::string_view blank = {}) const;
    std::string addColumnStatement(const ColumnDefinition& column) const;
};

// A name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quoteIdentifier(std::string_view name);
