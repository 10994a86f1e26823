#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/repository/database/sql_value.h"

// The columns a write carries, by stored name, with their stored values; a column that is left out
// keeps its stored value on update and takes the table's default on insert.
using ColumnValues = std::vector<std::pair<std::string, SqlValue>>;
