#pragma once

// The closed choices of the server form: transports, security layers and their options. Each member
// has a wire value, the text the form writes into a server's specification map and matches when it
// reads one back; drop-downs list the members in declaration order. The transport, security and
// head types of the core configuration are the same enumerations.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/model/enum_names.h"
#include "core/model/v2ray/kcp_quic_head_type.h"
#include "core/model/v2ray/network_type.h"
#include "core/model/v2ray/tcp_head_type.h"
#include "core/model/v2ray/tls_type.h"

using V2Ray::KCPQUICHeadType;
using V2Ray::NetworkType;
using V2Ray::TCPHeadType;
using V2Ray::TLSType;

enum class Fingerprint {
    none,
    chrome,
    firefox,
    safari,
    ios,
    android,
    edge,
    f360,
    qq,
    random,
    randomized
};
constexpr EnumDescription<11> describeEnum(Fingerprint) {
    return {"Fingerprint",
            {"none", "chrome", "firefox", "safari", "ios", "android", "edge", "f360", "qq",
             "random", "randomized"}};
}

enum class Alpn { none, h2, http11, both };
constexpr EnumDescription<4> describeEnum(Alpn) {
    return {"Alpn", {"none", "h2", "http11", "both"}};
}

enum class VmessSecurity { chacha20, aes128, auto_, none, zero };
constexpr EnumDescription<5> describeEnum(VmessSecurity) {
    return {"VmessSecurity", {"chacha20", "aes128", "auto", "none", "zero"}};
}

enum class ShadowSocksSecurity {
    aes256,
    aes128,
    chacha20poly,
    chacha20ietf,
    xchacha20poly,
    xchacha20ietf,
    none,
    plain,
    blake3aes128,
    blake3aes256,
    blake3chacha20
};
constexpr EnumDescription<11> describeEnum(ShadowSocksSecurity) {
    return {"ShadowSocksSecurity",
            {"aes256", "aes128", "chacha20poly", "chacha20ietf", "xchacha20poly", "xchacha20ietf",
             "none", "plain", "blake3aes128", "blake3aes256", "blake3chacha20"}};
}

enum class VlessFlow { xtlsVision, xtlsOrigin, none };
constexpr EnumDescription<3> describeEnum(VlessFlow) {
    return {"VlessFlow", {"xtlsVision", "xtlsOrigin", "none"}};
}

enum class GRPCHeadType { gun, multi };
constexpr EnumDescription<2> describeEnum(GRPCHeadType) {
    return {"GRPCHeadType", {"gun", "multi"}};
}

enum class XhttpMode { auto_, packetUp, streamUp, streamOne, none };
constexpr EnumDescription<5> describeEnum(XhttpMode) {
    return {"XhttpMode", {"auto", "packetUp", "streamUp", "streamOne", "none"}};
}

namespace TransportChoices {

template <class E, std::size_t N>
constexpr std::string_view pick(const std::array<std::string_view, N>& values, E member) {
    return values.at(static_cast<std::size_t>(member));
}

}  // namespace TransportChoices

// The wire value of each member ("http" for NetworkType::h2, "" for the none members of TLSType,
// Fingerprint, Alpn, VlessFlow and XhttpMode).
constexpr std::string_view wireValue(NetworkType member) {
    return V2Ray::value(member);
}
constexpr std::string_view wireValue(TLSType member) {
    return V2Ray::wireText(member);
}
constexpr std::string_view wireValue(TCPHeadType member) {
    return V2Ray::wireText(member);
}
constexpr std::string_view wireValue(KCPQUICHeadType member) {
    return V2Ray::value(member);
}
constexpr std::string_view wireValue(Fingerprint member) {
    return TransportChoices::pick<Fingerprint, 11>(
        {"", "chrome", "firefox", "safari", "ios", "android", "edge", "360", "qq", "random",
         "randomized"},
        member);
}
constexpr std::string_view wireValue(Alpn member) {
    return TransportChoices::pick<Alpn, 4>({"", "h2", "http/1.1", "h2,http/1.1"}, member);
}
constexpr std::string_view wireValue(VmessSecurity member) {
    return TransportChoices::pick<VmessSecurity, 5>(
        {"chacha20-poly1305", "aes-128-gcm", "auto", "none", "zero"}, member);
}
constexpr std::string_view wireValue(ShadowSocksSecurity member) {
    return TransportChoices::pick<ShadowSocksSecurity, 11>(
        {"aes-256-gcm", "aes-128-gcm", "chacha20-poly1305", "chacha20-ietf-poly1305",
         "xchacha20-poly1305", "xchacha20-ietf-poly1305", "none", "plain",
         "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm", "2022-blake3-chacha20-poly1305"},
        member);
}
constexpr std::string_view wireValue(VlessFlow member) {
    return TransportChoices::pick<VlessFlow, 3>({"xtls-rprx-vision", "xtls-rprx-origin", ""},
                                                member);
}
constexpr std::string_view wireValue(GRPCHeadType member) {
    return enumName(member);
}
constexpr std::string_view wireValue(XhttpMode member) {
    return TransportChoices::pick<XhttpMode, 5>(
        {"auto", "packet-up", "stream-up", "stream-one", ""}, member);
}

// The first member, in declaration order, whose wire value is the text.
template <DescribedEnum E>
constexpr std::optional<E> memberWithWireValue(std::string_view text) {
    for (E member : enumMembers<E>()) {
        if (wireValue(member) == text) {
            return member;
        }
    }
    return std::nullopt;
}
