#pragma once

#include "core/model/enum_names.h"

// Where the one connection through the native core stands. `lost`: the core runs on, but its
// server carries no traffic; the core keeps checking, and the connection is started again as soon
// as traffic passes, or stopped by the user.
enum class VpnState { starting, started, stopping, stopped, lost };

constexpr EnumDescription<5> describeEnum(VpnState) {
    return {"VpnState", {"starting", "started", "stopping", "stopped", "lost"}};
}

// The connection runs through a core: on its way up, carrying traffic, or lost and retried.
constexpr bool isRunning(VpnState state) {
    return state == VpnState::starting || state == VpnState::started || state == VpnState::lost;
}
