#include "platform/core_host/core_features.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace CoreFeatures {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> unsupportedProtocols{{
    {"wireguard", "WireGuard outbounds"},
    {"ssh", "SSH outbounds"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> unsupportedTransports{{
    {"xhttp", "the xhttp transport"},
    {"splithttp", "the xhttp transport"},
    {"grpc", "the gRPC transport"},
    {"gun", "the gRPC transport"},
    {"httpupgrade", "the HTTPUpgrade transport"},
}};

std::string lowerText(const Json* value) {
    if (value == nullptr || !value->is_string()) {
        return {};
    }
    auto text = value->get<std::string>();
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The member of an object; nothing when the value is absent or no object.
const Json* member(const Json* object, std::string_view key) {
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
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

std::optional<std::string_view> unsupportedFeature(const Json& outbound) {
    if (auto feature = lookUp(unsupportedProtocols, lowerText(member(&outbound, "protocol")))) {
        return feature;
    }
    if (const Json* servers = member(member(&outbound, "settings"), "servers");
        servers != nullptr && servers->is_array()) {
        for (const auto& server : *servers) {
            if (lowerText(member(&server, "method")).starts_with("2022-")) {
                return "Shadowsocks 2022 methods";
            }
        }
    }
    const Json* stream = member(&outbound, "streamSettings");
    if (auto feature = lookUp(unsupportedTransports, lowerText(member(stream, "network")))) {
        return feature;
    }
    const Json* reality = member(stream, "realitySettings");
    if (lowerText(member(stream, "security")) == "reality" || (reality && !reality->is_null())) {
        return "REALITY";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> refusal(const Json& configuration) {
    const Json* outbounds = member(&configuration, "outbounds");
    if (outbounds == nullptr || !outbounds->is_array()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < outbounds->size(); ++i) {
        if (const auto feature = unsupportedFeature((*outbounds)[i])) {
            return "This core does not support " + std::string(*feature) + " (outbound " +
                   std::to_string(i + 1) + ")";
        }
    }
    return std::nullopt;
}

}  // namespace CoreFeatures
