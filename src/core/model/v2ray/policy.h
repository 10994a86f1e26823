#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/policy_level.h"
#include "core/model/v2ray/policy_system.h"
#include "core/model/v2ray/record.h"

namespace V2Ray {

// What the core counts. The system always asks for the same: statistics of user level "0" and of
// every inbound and outbound, which the connection's traffic figures are read from.
struct Policy {
    OrderedMap<PolicyLevel> levels;
    PolicySystem system;

    bool operator==(const Policy&) const = default;
    static constexpr std::string_view recordName = "Policy";
    static constexpr auto fields() {
        return std::tuple{field("levels", &Policy::levels), field("system", &Policy::system)};
    }

    static Policy fixedPolicy() {
        return {
            .levels = {{"0", PolicyLevel{}}},
            .system = {.statsInboundUplink = true,
                       .statsInboundDownlink = true,
                       .statsOutboundUplink = true,
                       .statsOutboundDownlink = true},
        };
    }
};

}  // namespace V2Ray
