/*
 * Holds the HTTP/2 transport options and lists them for the shared record code. Neither is
 * optional, so a default record writes {"host":[],"path":""}.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The HTTP/2 transport.
struct HttpSettings {
    // Written as an array even for one name: "a" gives ["a"].
    std::vector<std::string> host;
    std::string path;

    bool operator==(const HttpSettings&) const = default;
    static constexpr std::string_view recordName = "HttpSettings";
    static constexpr auto fields() {
        return std::tuple{field("host", &HttpSettings::host), field("path", &HttpSettings::path)};
    }
};

}  // namespace V2Ray
