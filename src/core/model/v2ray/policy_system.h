/*
 * Holds four switches for traffic counting, by direction and by side. They start off and are
 * written even when false; Policy::fixedPolicy turns all four on.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The traffic statistics the core keeps for inbounds and outbounds.
struct PolicySystem {
    // fixedPolicy sets these by designated initialisers, which must follow the declaration order,
    // so reordering the fields here stops it from compiling.
    bool statsInboundUplink = false;
    bool statsInboundDownlink = false;
    bool statsOutboundUplink = false;
    bool statsOutboundDownlink = false;

    bool operator==(const PolicySystem&) const = default;
    static constexpr std::string_view recordName = "PolicySystem";
    static constexpr auto fields() {
        return std::tuple{field("statsInboundUplink", &PolicySystem::statsInboundUplink),
                          field("statsInboundDownlink", &PolicySystem::statsInboundDownlink),
                          field("statsOutboundUplink", &PolicySystem::statsOutboundUplink),
                          field("statsOutboundDownlink", &PolicySystem::statsOutboundDownlink)};
    }
};

}  // namespace V2Ray
