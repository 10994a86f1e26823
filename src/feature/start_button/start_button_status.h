#pragma once

#include "core/model/enum_names.h"

// What the start button shows; the press logic branches on the member's position.
enum class StartButtonStatus { idle, connecting, connected };

constexpr EnumDescription<3> describeEnum(StartButtonStatus) {
    return {"StartButtonStatus", {"idle", "connecting", "connected"}};
}
