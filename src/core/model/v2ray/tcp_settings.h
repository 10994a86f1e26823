/*
 * Wraps a single TcpHeader; a default-constructed value therefore means raw TCP with the disguise
 * type none and no request.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"
#include "core/model/v2ray/tcp_header.h"

namespace V2Ray {

// The raw TCP transport.
struct TcpSettings {
    TcpHeader header;

    bool operator==(const TcpSettings&) const = default;
    static constexpr std::string_view recordName = "TcpSettings";
    static constexpr auto fields() { return std::tuple{field("header", &TcpSettings::header)}; }
};

}  // namespace V2Ray
