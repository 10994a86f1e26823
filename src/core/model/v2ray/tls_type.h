#pragma once

#include <string_view>

#include "core/model/enum_names.h"

namespace V2Ray {

// The security layer of a proxy outbound's stream.
enum class TLSType { tls, reality, none };

constexpr EnumDescription<3> describeEnum(TLSType) {
    return {"TLSType", {"tls", "reality", "none"}};
}

// No security is written as the empty text, never left out.
constexpr std::string_view wireText(TLSType security) {
    return security == TLSType::none ? std::string_view() : enumName(security);
}

}  // namespace V2Ray
