#pragma once

#include <string_view>

#include "core/model/enum_names.h"

namespace V2Ray {

// The packet disguise of the mKCP and QUIC transports.
enum class KCPQUICHeadType { none, srtp, utp, wechatVideo, dtls, wireguard };

constexpr EnumDescription<6> describeEnum(KCPQUICHeadType) {
    return {"KCPQUICHeadType", {"none", "srtp", "utp", "wechatVideo", "dtls", "wireguard"}};
}

constexpr std::string_view wireText(KCPQUICHeadType type) {
    return type == KCPQUICHeadType::wechatVideo ? std::string_view("wechat-video") : enumName(type);
}

// The name the server forms and share links use; the same as the wire text.
constexpr std::string_view value(KCPQUICHeadType type) {
    return wireText(type);
}

}  // namespace V2Ray
