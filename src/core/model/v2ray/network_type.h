#pragma once

#include <string_view>

#include "core/model/enum_names.h"

namespace V2Ray {

// The transport of a proxy outbound.
enum class NetworkType { tcp, kcp, ws, h2, quic, grpc, xhttp, httpupgrade };

constexpr EnumDescription<8> describeEnum(NetworkType) {
    return {"NetworkType", {"tcp", "kcp", "ws", "h2", "quic", "grpc", "xhttp", "httpupgrade"}};
}

constexpr std::string_view wireText(NetworkType network) {
    return enumName(network);
}

// The name the server forms use for the transport ("http" for h2).
constexpr std::string_view value(NetworkType network) {
    return network == NetworkType::h2 ? std::string_view("http") : enumName(network);
}

}  // namespace V2Ray
