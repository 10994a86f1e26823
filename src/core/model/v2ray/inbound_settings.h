/*
 * Collects the options of local inbounds in one record; each caller sets the ones its protocol
 * needs and the unset ones stay out of the JSON.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// Settings of a local inbound.
struct InboundSettings {
    std::optional<std::string> auth;
    // Three states: unset writes nothing, false writes "udp":false, true writes "udp":true.
    std::optional<bool> udp;
    std::optional<std::string> address;
    std::optional<std::string> network;
    std::optional<int> port;

    bool operator==(const InboundSettings&) const = default;
    static constexpr std::string_view recordName = "InboundSettings";
    static constexpr auto fields() {
        // The same for all inbounds, so it is no field and takes no part in == or the hash.
        return std::tuple{fixed("userLevel", 8),
                          field("auth", &InboundSettings::auth),
                          field("udp", &InboundSettings::udp),
                          field("address", &InboundSettings::address),
                          field("network", &InboundSettings::network),
                          field("port", &InboundSettings::port)};
    }
};

}  // namespace V2Ray
