/*
 * Wraps the disguise type in an object of its own, written through wireText: the default gives
 * {"type":"none"} and wechatVideo gives {"type":"wechat-video"}, not the enumerator's name.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/kcp_quic_head_type.h"
#include "core/model/v2ray/record.h"

namespace V2Ray {

// The packet disguise of the mKCP transport.
struct KcpHeader {
    KCPQUICHeadType type = KCPQUICHeadType::none;

    bool operator==(const KcpHeader&) const = default;
    static constexpr std::string_view recordName = "KcpHeader";
    static constexpr auto fields() { return std::tuple{field("type", &KcpHeader::type)}; }
};

}  // namespace V2Ray
