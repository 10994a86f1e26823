#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// A rule of the core's routing section (not the stored user rule): traffic matching
// its addresses, domains or ports leaves through the outbound of the tag.
struct RoutingRule {
    std::string outboundTag;
    std::optional<std::vector<std::string>> ip;
    std::optional<std::vector<std::string>> domain;
    // A port, or two ports joined by "-".
    std::optional<std::string> port;

    bool operator==(const RoutingRule&) const = default;
    static constexpr std::string_view recordName = "RoutingRule";
    static constexpr auto fields() {
        return std::tuple{field("outboundTag", &RoutingRule::outboundTag), fixed("type", "field"),
                          field("ip", &RoutingRule::ip), field("domain", &RoutingRule::domain),
                          field("port", &RoutingRule::port)};
    }
};

}  // namespace V2Ray
