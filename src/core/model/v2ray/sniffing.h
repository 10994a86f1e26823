/*
 * Holds an inbound's sniffing settings as a plain value that fields() exposes under their keys.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// Destination sniffing of an inbound.
struct Sniffing {
    std::vector<std::string> destOverride;
    // Independent of destOverride: filling the list leaves sniffing off until this is set too.
    bool enabled = false;

    bool operator==(const Sniffing&) const = default;
    static constexpr std::string_view recordName = "Sniffing";
    static constexpr auto fields() {
        return std::tuple{field("destOverride", &Sniffing::destOverride),
                          field("enabled", &Sniffing::enabled)};
    }
};

}  // namespace V2Ray
