/*
 * Pairs the disguise type with the request that goes with it; the default is no disguise and no
 * request.
 */
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"
#include "core/model/v2ray/tcp_head_type.h"
#include "core/model/v2ray/tcp_request.h"

namespace V2Ray {

// The disguise of a raw TCP stream.
struct TcpHeader {
    TCPHeadType type = TCPHeadType::none;
    // Separate from type: setting type to http does not create a request, so both must be filled.
    std::optional<TcpRequest> request;

    bool operator==(const TcpHeader&) const = default;
    static constexpr std::string_view recordName = "TcpHeader";
    static constexpr auto fields() {
        return std::tuple{field("type", &TcpHeader::type), field("request", &TcpHeader::request)};
    }
};

}  // namespace V2Ray
