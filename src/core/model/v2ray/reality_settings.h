/*
 * Holds the REALITY options of an outbound and lists them in the order they are written. Text
 * members go out even when empty; only alpn can be absent.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// REALITY security of a proxy outbound.
struct RealitySettings {
    bool allowInsecure = false;
    std::string fingerprint;
    std::string publicKey;
    std::string serverName;
    std::string shortId;
    std::string spiderX;
    // Unset leaves "alpn" out, while a set empty list writes "alpn":[].
    std::optional<std::vector<std::string>> alpn;

    bool operator==(const RealitySettings&) const = default;
    static constexpr std::string_view recordName = "RealitySettings";
    static constexpr auto fields() {
        // The list also fixes the place of "show", a constant between shortId and spiderX; it
        // appears in the JSON and text form, but not in the hash.
        return std::tuple{field("allowInsecure", &RealitySettings::allowInsecure),
                          field("fingerprint", &RealitySettings::fingerprint),
                          field("publicKey", &RealitySettings::publicKey),
                          field("serverName", &RealitySettings::serverName),
                          field("shortId", &RealitySettings::shortId),
                          fixed("show", false),
                          field("spiderX", &RealitySettings::spiderX),
                          field("alpn", &RealitySettings::alpn)};
    }
};

}  // namespace V2Ray
