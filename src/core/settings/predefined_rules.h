#pragma once

#include "core/model/enum_names.h"

// The rule added after the user's own: nothing (everything through the proxy), private
// addresses direct, or every port direct.
enum class PredefinedRules { globalProxy, bypassingLAN, globalDirect };

constexpr EnumDescription<3> describeEnum(PredefinedRules) {
    return {"PredefinedRules", {"globalProxy", "bypassingLAN", "globalDirect"}};
}
