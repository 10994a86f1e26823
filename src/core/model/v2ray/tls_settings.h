/*
 * Collects the TLS options of a stream as a plain value, which StreamSettings holds as an optional
 * next to a separate one for REALITY.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// TLS of a proxy outbound.
struct TlsSettings {
    // Independent of skipCertVerify: the two flags have their own keys, and setting one leaves the
    // other as it was.
    bool allowInsecure = false;
    std::string fingerprint;
    std::string publicKey;
    std::string serverName;
    std::string shortId;
    std::string spiderX;
    bool skipCertVerify = false;
    // An unset list and an empty one are distinct and compare unequal, whereas the texts above
    // have just the empty text for "not given".
    std::optional<std::vector<std::string>> alpn;

    bool operator==(const TlsSettings&) const = default;
    static constexpr std::string_view recordName = "TlsSettings";
    static constexpr auto fields() {
        return std::tuple{field("allowInsecure", &TlsSettings::allowInsecure),
                          field("fingerprint", &TlsSettings::fingerprint),
                          field("publicKey", &TlsSettings::publicKey),
                          field("serverName", &TlsSettings::serverName),
                          field("shortId", &TlsSettings::shortId),
                          fixed("show", false),
                          field("spiderX", &TlsSettings::spiderX),
                          field("skipCertVerify", &TlsSettings::skipCertVerify),
                          field("alpn", &TlsSettings::alpn)};
    }
};

}  // namespace V2Ray
