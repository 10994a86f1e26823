/*
 * Brings single values from links and stored specifications into the spellings that the rest of
 * the program compares with. Most functions trim and lower the text, cut off what trails the word
 * and check it against a short list; a word that is not on the list becomes empty or "none",
 * depending on the function. They keep no state and can be called in any order.
 */
#include "core/utils/share_link/vpn_value_normalizers.h"

#include <algorithm>
#include <initializer_list>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "core/utils/share_link/link_text.h"

namespace VpnValueNormalizers {
namespace {

std::string trimmedLower(std::string_view text) {
    return LinkText::toLower(LinkText::trim(text));
}

// The text before the first "=", "/" or "|".
std::string cut(const std::string& text) {
    // A text without any of these characters is kept whole; "tls=1" becomes "tls".
    return text.substr(0, text.find_first_of("=/|"));
}

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUuidWithDashes(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The dashes separate groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4 dashes make the
        // 36 characters.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex(text[i])) {
            return false;
        }
    }
    return true;
}

bool isUuidWithoutDashes(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), isHex);
}

}  // namespace

// Gives both UUID spellings the same form, lower case with dashes. Any other id is only trimmed
// and keeps its case, as it may be a name chosen by the server.
std::string normalizeUuid(std::string_view text) {
    const std::string_view trimmed = LinkText::trim(text);
    if (isUuidWithDashes(trimmed)) {
        return LinkText::toLower(trimmed);
    }
    if (isUuidWithoutDashes(trimmed)) {
        const std::string lower = LinkText::toLower(trimmed);
        // The offsets count digits without dashes; the last part runs from 20 to the end and has
        // 12 digits.
        return lower.substr(0, 8) + "-" + lower.substr(8, 4) + "-" + lower.substr(12, 4) + "-" +
               lower.substr(16, 4) + "-" + lower.substr(20);
    }
    return std::string(trimmed);
}

std::string normalizePublicKey(std::string_view text) {
    std::string key(LinkText::trim(text));
    // A backslash is no base64 character, so dropping it loses nothing of the key: "ab\/c" becomes
    // "ab/c".
    std::erase(key, '\\');
    return key;
}

std::string normalizeTransportSecurity(std::string_view text) {
    const std::string value = cut(trimmedLower(text));
    // "none" stays a value of its own, while an unknown word becomes empty.
    return isOneOf(value, {"none", "tls", "reality"}) ? value : std::string();
}

std::string normalizeNetwork(std::string_view text) {
    std::string value = trimmedLower(text);
    // Stops at the first character that can't belong to a network name, so "ws?ed=2048" becomes
    // "ws".
    const auto end = std::find_if(value.begin(), value.end(), [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    });
    value.erase(end, value.end());
    if (value == "none") {
        return std::string();
    }
    // The first matching prefix wins, so "httpupgrade" must stand before "http", or it would be
    // read as plain HTTP.
    static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
        {"tcp", "tcp"},
        {"raw", "tcp"},
        {"ws", "ws"},
        {"grpc", "grpc"},
        {"httpupgrade", "httpupgrade"},
        {"http", "http"},
        {"h2", "http"},
        {"h3", "http"},
        {"xhttp", "xhttp"},
        {"splithttp", "xhttp"},
        {"kcp", "kcp"},
        {"mkcp", "kcp"},
        {"quic", "quic"},
    };
    for (const auto& [prefix, network] : prefixes) {
        if (value.starts_with(prefix)) {
            return std::string(network);
        }
    }
    // An unknown network is passed on in its cleaned form, not dropped, so callers must expect
    // other names.
    return value;
}

std::string normalizeXhttpMode(std::string_view text) {
    const std::string value = cut(trimmedLower(text));
    return isOneOf(value, {"auto", "packet-up", "stream-up", "stream-one"}) ? value : std::string();
}

std::string normalizeTcpHeaderType(std::string_view text) {
    const std::string value = cut(trimmedLower(text));
    // The result is never empty: whatever is not "http" counts as no header.
    return value == "http" ? value : std::string("none");
}

std::string normalizeKcpHeaderType(std::string_view text) {
    const std::string value = cut(trimmedLower(text));
    return isOneOf(value, {"srtp", "utp", "wechat-video", "dtls", "wireguard"})
               ? value
               : std::string("none");
}

std::string normalizeVlessFlow(VPNProtocol protocol, std::string_view text) {
    // Other protocols get the text back untouched, not even trimmed.
    if (protocol != VPNProtocol::vless) {
        return std::string(text);
    }
    const std::string value = trimmedLower(text);
    // The whole word must match, as nothing is cut here: "xtls-rprx-vision-udp443" gives an empty
    // flow.
    return isOneOf(value, {"xtls-rprx-vision", "xtls-rprx-origin"}) ? value : std::string();
}

std::string normalizeVlessEncryption(std::string_view text) {
    const std::string value = cut(trimmedLower(text));
    // An empty text also reads as "none".
    return value == "zero" ? value : std::string("none");
}

std::optional<Json> parseJson(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    try {
        // Absent, empty and malformed text all give nothing, so a caller can't tell them apart.
        // Only FormatError is caught; another kind of error reaches the caller.
        return BoundedJson::tryParse(*text);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace VpnValueNormalizers
