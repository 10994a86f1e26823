/*
 * Describes one entry of the peers list in OutboundSettings, with its keys as text.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// A WireGuard peer.
struct Peer {
    // Host, ":" and port.
    std::string endpoint;
    std::string publicKey;
    // Unset leaves the member out of the JSON, though the text form shows it as null; a set "" is
    // written as "presharedKey":"".
    std::optional<std::string> presharedKey;

    bool operator==(const Peer&) const = default;
    static constexpr std::string_view recordName = "Peer";
    static constexpr auto fields() {
        return std::tuple{field("endpoint", &Peer::endpoint), field("publicKey", &Peer::publicKey),
                          field("presharedKey", &Peer::presharedKey)};
    }
};

}  // namespace V2Ray
