#pragma once

// The value normalisers of server specifications: the link parser applies normalizeUuid,
// normalizePublicKey, normalizeTransportSecurity and normalizeNetwork to what links carry; the core
// configuration builder applies the others. All are pure and never fail.
//
// Several of them first "cut" the text: keep what stands before the first "=", "/" or "|".

#include <optional>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"
#include "core/model/vpn_protocol.h"

namespace VpnValueNormalizers {

// Trimmed; a UUID with dashes in lower case; 32 hexadecimal digits in lower case with dashes
// 8-4-4-4-12; anything else trimmed and otherwise unchanged.
std::string normalizeUuid(std::string_view text);
// Trimmed, every backslash removed.
std::string normalizePublicKey(std::string_view text);
// "none", "tls", "reality" or "" for anything else.
std::string normalizeTransportSecurity(std::string_view text);
// The transport: "tcp" (also "raw"), "ws", "grpc", "httpupgrade", "http" (also "h2", "h3"),
// "xhttp" (also "splithttp"), "kcp" (also "mkcp"), "quic", each also as a prefix ("wss" gives
// "ws"); "" for "" and "none"; any other word lower-cased up to its first character that is not
// a to z, 0 to 9 or "-".
std::string normalizeNetwork(std::string_view text);
// "auto", "packet-up", "stream-up", "stream-one" or "".
std::string normalizeXhttpMode(std::string_view text);
// "none" or "http"; "none" for anything else, also "" and "auto".
std::string normalizeTcpHeaderType(std::string_view text);
// "none", "srtp", "utp", "wechat-video", "dtls" or "wireguard"; "none" for anything else.
std::string normalizeKcpHeaderType(std::string_view text);
// For vless "xtls-rprx-vision", "xtls-rprx-origin" or "" (no cut); other protocols' text unchanged.
std::string normalizeVlessFlow(VPNProtocol protocol, std::string_view text);
// "none" or "zero"; "none" for anything else.
std::string normalizeVlessEncryption(std::string_view text);
// The JSON value of a text; nothing when it is absent, "" or no valid JSON within BoundedJson's
// limits.
std::optional<Json> parseJson(const std::optional<std::string>& text);

}  // namespace VpnValueNormalizers
