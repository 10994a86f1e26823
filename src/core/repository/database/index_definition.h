#pragma once

#include <string>

// One index of a stored table: its name and the keys it orders the rows by, each an SQL
// expression over the table's columns with an optional direction; with a condition, it holds only
// the rows that meet it (a query is answered from it when its own condition says as much).
struct IndexDefinition {
    std::string name;
    std::string table;
    std::string keys;
    std::string where;

    std::string createStatement() const;
};
