/*
 * Describes the request by its paths and headers, while the method and version are constants that
 * callers cannot change.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The HTTP/1.1 request a disguised TCP stream starts with.
struct TcpRequest {
    std::vector<std::string> path;
    // Values are Json, so one header can hold a text and another a list of texts.
    std::optional<OrderedMap<Json>> headers;

    bool operator==(const TcpRequest&) const = default;
    static constexpr std::string_view recordName = "TcpRequest";
    static constexpr auto fields() {
        return std::tuple{fixed("method", "GET"), field("path", &TcpRequest::path),
                          fixed("version", "1.1"), field("headers", &TcpRequest::headers)};
    }
};

}  // namespace V2Ray
