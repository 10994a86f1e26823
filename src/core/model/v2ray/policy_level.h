#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The statistics of one user level.
struct PolicyLevel {
    bool operator==(const PolicyLevel&) const = default;
    static constexpr std::string_view recordName = "PolicyLevel";
    static constexpr auto fields() {
        return std::tuple{fixed("statsUserUplink", true), fixed("statsUserDownlink", true)};
    }
};

}  // namespace V2Ray
