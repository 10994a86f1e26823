#pragma once

#include "core/model/enum_names.h"

// The actions of the tray's menu; a member's name is the key of its item.
enum class DesktopTrayMenu { connect, exit };

constexpr EnumDescription<2> describeEnum(DesktopTrayMenu) {
    return {"DesktopTrayMenu", {"connect", "exit"}};
}
