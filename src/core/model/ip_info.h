#pragma once

// The IP-location service's answer for one address. A record whose countryName is "error" is the
// HTTP service's answer to a failed look-up.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"

struct IpInfo {
    std::string countryName;
    std::string countryCode;
    std::optional<std::string> city;
    std::string ip;
    std::optional<std::string> company;
    std::optional<std::string> isp;
    std::optional<std::string> timeZone;

    // All or nothing: "ip" is required; a missing or null "country_name" or "country_code" gives
    // ""; every present value must be text (TypeError naming the key).
    static IpInfo fromJson(const Json& object);
    // Seven keys in field order, absent values as null.
    Json toJson() const;
    std::string toString() const;

    bool operator==(const IpInfo&) const = default;
};

template <>
struct std::hash<IpInfo> {
    std::size_t operator()(const IpInfo& info) const noexcept;
};
