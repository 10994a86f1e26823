/*
 * Gathers an outbound's transport choice, its security layer and the settings of both in one
 * value. Each transport has its own optional member, so a default-constructed value has no
 * transport settings at all. Nothing here ties network or security to the matching settings
 * member, so the code that fills the struct must keep them in step.
 */
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/grpc_settings.h"
#include "core/model/v2ray/http_settings.h"
#include "core/model/v2ray/kcp_settings.h"
#include "core/model/v2ray/network_type.h"
#include "core/model/v2ray/quic_settings.h"
#include "core/model/v2ray/reality_settings.h"
#include "core/model/v2ray/record.h"
#include "core/model/v2ray/tcp_settings.h"
#include "core/model/v2ray/tls_settings.h"
#include "core/model/v2ray/tls_type.h"
#include "core/model/v2ray/ws_settings.h"
#include "core/model/v2ray/xhttp_settings.h"

namespace V2Ray {

// Transport and security of an outbound.
struct StreamSettings {
    std::optional<NetworkType> network;
    // Not optional, unlike network: the default is a real member, whose wireText is the empty text
    // and not "none".
    TLSType security = TLSType::none;
    std::optional<TlsSettings> tlsSettings;
    std::optional<RealitySettings> realitySettings;
    std::optional<TcpSettings> tcpSettings;
    std::optional<KcpSettings> kcpSettings;
    std::optional<WsSettings> wsSettings;
    std::optional<HttpSettings> httpSettings;
    std::optional<XhttpSettings> xhttpSettings;
    std::optional<QuicSettings> quicSettings;
    std::optional<GrpcSettings> grpcSettings;
    // Free-form socket options: keys are not declared in this struct, and the values can be JSON
    // of different kinds.
    std::optional<OrderedMap<Json>> sockopt;

    bool operator==(const StreamSettings&) const = default;
    static constexpr std::string_view recordName = "StreamSettings";
    static constexpr auto fields() {
        // A settings member added to the struct must be listed here as well, since the tuple is
        // written by hand while operator== picks up new members by itself.
        return std::tuple{field("network", &StreamSettings::network),
                          field("security", &StreamSettings::security),
                          field("tlsSettings", &StreamSettings::tlsSettings),
                          field("realitySettings", &StreamSettings::realitySettings),
                          field("tcpSettings", &StreamSettings::tcpSettings),
                          field("kcpSettings", &StreamSettings::kcpSettings),
                          field("wsSettings", &StreamSettings::wsSettings),
                          field("httpSettings", &StreamSettings::httpSettings),
                          field("xhttpSettings", &StreamSettings::xhttpSettings),
                          field("quicSettings", &StreamSettings::quicSettings),
                          field("grpcSettings", &StreamSettings::grpcSettings),
                          field("sockopt", &StreamSettings::sockopt)};
    }
};

}  // namespace V2Ray
