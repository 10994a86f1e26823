#pragma once

#include <string>

// One index of a stored table: its name and the keys it orders the rows by, each an SQL
// expression over the table's columns with an optional direction.
struct IndexDefinition {
    std::string name;
    std::string table;
    std::string keys;

    std::string createStatement() const;
};
