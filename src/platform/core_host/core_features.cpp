/*
 * Decides whether a configuration uses something the core cannot do, and words the refusal. The
 * two public functions differ in where the outbound comes from: refusal walks the outbounds of a
 * whole configuration, while serverRefusal first builds one from a stored server's specification.
 * Both hand it to unsupportedFeature, which checks protocol, credentials, transport and security
 * in that order and returns the first feature found. The helpers below it read JSON through
 * pointers that may be null, so a missing or mistyped member simply reads as absent.
 */
#include "platform/core_host/core_features.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "base/errors/errors.h"
#include "core/model/v2ray/outbound.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/uuid_text.h"

namespace CoreFeatures {
namespace {

// The first text is compared with a lower-cased value and so must be lower case itself. The second
// completes the sentence that featureText begins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> unsupportedProtocols{{
    {"wireguard", "WireGuard outbounds"},
    {"ssh", "SSH outbounds"},
}};

// A transport may go by more than one name; such names share one text, so the user reads the same
// reason for either.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> unsupportedTransports{{
    {"xhttp", "the xhttp transport"},
    {"splithttp", "the xhttp transport"},
    {"grpc", "the gRPC transport"},
    {"gun", "the gRPC transport"},
    {"httpupgrade", "the HTTPUpgrade transport"},
}};

// Every Shadowsocks method this core knows (in any case); it fails on every other one.
constexpr std::array<std::string_view, 6> shadowsocksMethods{
    "aes-128-gcm", "aes-256-gcm", "chacha20-poly1305", "chacha20-ietf-poly1305", "none", "plain",
};

std::string lowerText(const Json* value) {
    // An absent value and one that is not text both give an empty text, which matches no table
    // entry.
    if (value == nullptr || !value->is_string()) {
        return {};
    }
    auto text = value->get<std::string>();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes beyond ASCII.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The member of an object; nothing when the value is absent or no object.
const Json* member(const Json* object, std::string_view key) {
    // Null passes straight through, so calls can be nested, as in elements(member(&outbound,
    // "settings"), "servers"), without a test at each level.
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The elements of an array member; empty when there is none.
std::vector<const Json*> elements(const Json* object, std::string_view key) {
    // The pointers lead into the caller's JSON and hold only as long as it lives unchanged.
    std::vector<const Json*> found;
    if (const Json* array = member(object, key); array != nullptr && array->is_array()) {
        for (const auto& element : *array) {
            found.push_back(&element);
        }
    }
    return found;
}

template <std::size_t N>
std::optional<std::string_view> lookUp(
    const std::array<std::pair<std::string_view, std::string_view>, N>& table,
    const std::string& key) {
    for (const auto& [name, feature] : table) {
        if (name == key) {
            return feature;
        }
    }
    return std::nullopt;
}

bool isUuid(const Json* value) {
    return value != nullptr && value->is_string() &&
           isUuidText(value->get_ref<const std::string&>());
}

std::optional<std::string> unsupportedShadowsocksMethod(const Json& outbound) {
    for (const Json* server : elements(member(&outbound, "settings"), "servers")) {
        const auto method = lowerText(member(server, "method"));
        // Tested before the general list so that this whole family is refused under one name, not
        // method by method.
        if (method.starts_with("2022-")) {
            return "Shadowsocks 2022 methods";
        }
        // A server without a method gives an empty text here, which is not in the list, so it is
        // refused as well.
        if (std::ranges::find(shadowsocksMethods, method) == shadowsocksMethods.end()) {
            // The method's name is no secret, and it says what to change.
            return "the Shadowsocks method \"" + method + "\"";
        }
    }
    return std::nullopt;
}

// VMess and VLESS users: an id that is no UUID (never named: it is the user's credential) and,
// for VLESS, an encryption other than "none".
std::optional<std::string> unsupportedUser(const Json& outbound, const std::string& protocol) {
    const bool vless = protocol == "vless";
    for (const Json* server : elements(member(&outbound, "settings"), "vnext")) {
        for (const Json* user : elements(server, "users")) {
            // An absent id, or one that is not text, fails isUuid and is refused the same way.
            if (!isUuid(member(user, "id"))) {
                return std::string(vless ? "VLESS" : "VMess") + " ids that are not UUIDs";
            }
            const Json* encryption = member(user, "encryption");
            // VLESS has to state "none" outright: an absent value is refused too, and the
            // comparison heeds case. For VMess the member is not looked at.
            if (vless && (encryption == nullptr || !encryption->is_string() ||
                          encryption->get<std::string>() != "none")) {
                return "VLESS encryption other than \"none\"";
            }
        }
    }
    return std::nullopt;
}

std::string featureText(const std::string& feature) {
    return "This core does not support " + feature;
}

std::optional<std::string> unsupportedFeature(const Json& outbound) {
    // An unknown protocol is not refused by itself; it goes on to the transport and security
    // checks.
    const auto protocol = lowerText(member(&outbound, "protocol"));
    if (auto feature = lookUp(unsupportedProtocols, protocol)) {
        return std::string(*feature);
    }
    if (protocol == "shadowsocks") {
        if (auto method = unsupportedShadowsocksMethod(outbound)) {
            return method;
        }
    }
    if (protocol == "vmess" || protocol == "vless") {
        if (auto user = unsupportedUser(outbound, protocol)) {
            return user;
        }
    }
    const Json* stream = member(&outbound, "streamSettings");
    if (auto feature = lookUp(unsupportedTransports, lowerText(member(stream, "network")))) {
        return std::string(*feature);
    }
    const Json* reality = member(stream, "realitySettings");
    // REALITY settings count even when "security" names something else or is missing; a null
    // member counts as absent.
    if (lowerText(member(stream, "security")) == "reality" || (reality && !reality->is_null())) {
        return "REALITY";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> serverRefusal(const std::string& specificationText) {
    Json proxy;
    // Building the outbound takes the stored specification to the same JSON that refusal examines,
    // so both functions judge by one set of checks.
    try {
        VpnConfig config = VpnConfig::fromJson(specificationText);
        config.prepareOutbound();
        proxy = V2Ray::toJson(config.build().outbounds().front());
    } catch (const AppError&) {
        return std::nullopt;
    }
    const auto feature = unsupportedFeature(proxy);
    return feature ? std::optional(featureText(*feature)) : std::nullopt;
}

std::optional<std::string> refusal(const Json& configuration) {
    const Json* outbounds = member(&configuration, "outbounds");
    if (outbounds == nullptr || !outbounds->is_array()) {
        return std::nullopt;
    }
    // Every outbound is examined, not just the first, until one is refused. An element that is not
    // an object has no readable members and passes.
    for (const Json& outbound : *outbounds) {
        if (const auto feature = unsupportedFeature(outbound)) {
            return featureText(*feature);
        }
    }
    return std::nullopt;
}

}  // namespace CoreFeatures
