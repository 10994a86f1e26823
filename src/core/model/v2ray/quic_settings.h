/*
 * Holds the QUIC transport options, with the header as a nested value listed first.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/quic_header.h"
#include "core/model/v2ray/record.h"

namespace V2Ray {

// The QUIC transport.
struct QuicSettings {
    QuicHeader header;
    // Neither this nor security is optional, so empty text is written as "key":"" and
    // "security":"" and not left out.
    std::string key;
    std::string security;

    bool operator==(const QuicSettings&) const = default;
    static constexpr std::string_view recordName = "QuicSettings";
    static constexpr auto fields() {
        return std::tuple{field("header", &QuicSettings::header), field("key", &QuicSettings::key),
                          field("security", &QuicSettings::security)};
    }
};

}  // namespace V2Ray
