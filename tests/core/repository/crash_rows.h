#pragma once

#include <string>
#include <vector>

#include "core/repository/database/column_values.h"

// Server rows of about 600 bytes each, all different.
inline std::vector<ColumnValues> crashRows(int count) {
    std::vector<ColumnValues> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"ip", "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256)},
                        {"port", std::int64_t{443}},
                        {"country", "de"},
                        {"config", std::string(520, 'c') + std::to_string(i)},
                        {"create_date", std::int64_t{1'700'000'000}}});
    }
    return rows;
}
