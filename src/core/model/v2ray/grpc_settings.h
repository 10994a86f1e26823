/*
 * Holds the gRPC transport options and lists them for the shared record code. Neither is optional,
 * so a default record writes {"multiMode":false,"serviceName":""} and not an empty object.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The gRPC transport.
struct GrpcSettings {
    bool multiMode = false;
    std::string serviceName;

    bool operator==(const GrpcSettings&) const = default;
    static constexpr std::string_view recordName = "GrpcSettings";
    static constexpr auto fields() {
        return std::tuple{field("multiMode", &GrpcSettings::multiMode),
                          field("serviceName", &GrpcSettings::serviceName)};
    }
};

}  // namespace V2Ray
