#pragma once

#include "core/model/enum_names.h"

// The environment a build runs in; the native core receives its name at start.
enum class Environment { production };

constexpr EnumDescription<1> describeEnum(Environment) {
    return {"Environment", {"production"}};
}
