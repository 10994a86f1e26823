#pragma once

#include "core/model/enum_names.h"

// Where the one connection through the native core stands.
enum class VpnState { starting, started, stopping, stopped };

constexpr EnumDescription<4> describeEnum(VpnState) {
    return {"VpnState", {"starting", "started", "stopping", "stopped"}};
}
