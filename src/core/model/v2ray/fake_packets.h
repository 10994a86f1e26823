/*
 * Carries the decoy-packet options into the WireGuard outbound's JSON through fields(), from which
 * the JSON, text form and hash are built. Unset options leave no trace in the JSON, while a set 0
 * is written as 0.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// Decoy packets a WireGuard outbound sends before its handshake.
struct FakePackets {
    std::optional<int> minCount;
    std::optional<int> maxCount;
    std::optional<int> minSize;
    std::optional<int> maxSize;
    std::optional<int> minDelay;
    std::optional<int> maxDelay;
    std::optional<std::string> mode;

    bool operator==(const FakePackets&) const = default;
    static constexpr std::string_view recordName = "FakePackets";
    static constexpr auto fields() {
        // Has no field behind it, so a record with nothing set still writes {"enabled":true}.
        // Decoys are left out by keeping OutboundSettings::fakePackets empty.
        return std::tuple{fixed("enabled", true),
                          field("minCount", &FakePackets::minCount),
                          field("maxCount", &FakePackets::maxCount),
                          field("minSize", &FakePackets::minSize),
                          field("maxSize", &FakePackets::maxSize),
                          field("minDelay", &FakePackets::minDelay),
                          field("maxDelay", &FakePackets::maxDelay),
                          field("mode", &FakePackets::mode)};
    }
};

}  // namespace V2Ray
