/*
 * Holds the mKCP tuning values, with the disguise nested as a record of its own. Apart from the
 * seed, members are written even at their defaults, so an unset number reaches the core as 0 and
 * is not left out.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/kcp_header.h"
#include "core/model/v2ray/record.h"

namespace V2Ray {

// The mKCP transport.
struct KcpSettings {
    bool congestion = false;
    int downlinkCapacity = 0;
    // A default header still writes "header":{"type":"none"}.
    KcpHeader header;
    int mtu = 0;
    int readBufferSize = 0;
    // Left out when there is none: the core takes an empty "seed" for a seed.
    std::optional<std::string> seed;
    int tti = 0;
    int uplinkCapacity = 0;
    int writeBufferSize = 0;

    bool operator==(const KcpSettings&) const = default;
    static constexpr std::string_view recordName = "KcpSettings";
    static constexpr auto fields() {
        // A new field joins == by itself, but reaches the JSON, text form and hash only when
        // listed here. The seed is skipped only when the optional is empty; a set "" is written.
        return std::tuple{field("congestion", &KcpSettings::congestion),
                          field("downlinkCapacity", &KcpSettings::downlinkCapacity),
                          field("header", &KcpSettings::header),
                          field("mtu", &KcpSettings::mtu),
                          field("readBufferSize", &KcpSettings::readBufferSize),
                          field("seed", &KcpSettings::seed),
                          field("tti", &KcpSettings::tti),
                          field("uplinkCapacity", &KcpSettings::uplinkCapacity),
                          field("writeBufferSize", &KcpSettings::writeBufferSize)};
    }
};

}  // namespace V2Ray
