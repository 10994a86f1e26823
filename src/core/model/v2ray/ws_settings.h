/*
 * Holds the path and headers of the WebSocket transport as a plain value.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The WebSocket transport.
struct WsSettings {
    // Header values are texts here, whereas TcpRequest keeps its header values as Json.
    OrderedMap<std::string> headers;
    std::string path;

    bool operator==(const WsSettings&) const = default;
    static constexpr std::string_view recordName = "WsSettings";
    static constexpr auto fields() {
        return std::tuple{field("headers", &WsSettings::headers), field("path", &WsSettings::path)};
    }
};

}  // namespace V2Ray
