#pragma once

#include <string_view>

#include "core/model/enum_names.h"

namespace V2Ray {

// The disguise of a raw TCP stream: none, or HTTP/1.1 request headers.
enum class TCPHeadType { none, http };

constexpr EnumDescription<2> describeEnum(TCPHeadType) {
    return {"TCPHeadType", {"none", "http"}};
}

constexpr std::string_view wireText(TCPHeadType type) {
    return enumName(type);
}

}  // namespace V2Ray
