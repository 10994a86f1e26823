/*
 * Serves outbounds of different protocols with one record: the caller sets the members its
 * protocol uses, and forEachWrittenMember skips the rest. Nested servers, peers and decoy packets
 * are written by the same code from their own field lists.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/fake_packets.h"
#include "core/model/v2ray/peer.h"
#include "core/model/v2ray/record.h"
#include "core/model/v2ray/server.h"
#include "core/model/v2ray/vnext.h"

namespace V2Ray {

// Settings of an outbound; every member is optional, so that the direct outbound's
// settings are the empty object.
struct OutboundSettings {
    // An optional holding an empty list is still set and writes "vnext":[]; only an empty optional
    // leaves the member out.
    std::optional<std::vector<VNext>> vnext;
    std::optional<std::vector<Server>> servers;
    // The keys are written in the order they were inserted, here and in fragment.
    std::optional<OrderedMap<std::string>> response;
    std::optional<OrderedMap<std::string>> fragment;
    std::optional<std::vector<std::string>> address;
    std::optional<int> mtu;
    std::optional<std::vector<Peer>> peers;
    // Written as an array of numbers: {1, 2, 3} gives [1,2,3].
    std::optional<std::vector<int>> reserved;
    std::optional<std::string> secretKey;
    // Setting it, even to a default FakePackets, writes "fakePackets":{"enabled":true}.
    std::optional<FakePackets> fakePackets;

    bool operator==(const OutboundSettings&) const = default;
    static constexpr std::string_view recordName = "OutboundSettings";
    static constexpr auto fields() {
        return std::tuple{field("vnext", &OutboundSettings::vnext),
                          field("servers", &OutboundSettings::servers),
                          field("response", &OutboundSettings::response),
                          field("fragment", &OutboundSettings::fragment),
                          field("address", &OutboundSettings::address),
                          field("mtu", &OutboundSettings::mtu),
                          field("peers", &OutboundSettings::peers),
                          field("reserved", &OutboundSettings::reserved),
                          field("secretKey", &OutboundSettings::secretKey),
                          field("fakePackets", &OutboundSettings::fakePackets)};
    }
};

}  // namespace V2Ray
