#pragma once

#include <string_view>

#include "core/model/enum_names.h"

namespace V2Ray {

// How much the core writes to its log.
enum class LogLevel { debug, info, warning, error, none };

constexpr EnumDescription<5> describeEnum(LogLevel) {
    return {"LogLevel", {"debug", "info", "warning", "error", "none"}};
}

constexpr std::string_view wireText(LogLevel level) {
    return enumName(level);
}

}  // namespace V2Ray
