#pragma once

#include <string>
#include <vector>

#include "core/model/vpn.h"

// Servers of about 600 bytes each, all different.
inline std::vector<Vpn> crashRows(int count) {
    std::vector<Vpn> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({.ip = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256),
                        .port = 443,
                        .country = "de",
                        .config = std::string(520, 'c') + std::to_string(i),
                        .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000)});
    }
    return rows;
}
