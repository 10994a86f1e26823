#pragma once

// Which data file a geo category comes from: geoip.dat (`ip`, referred to as "geoip:<code>") or
// geosite.dat (`site`, "geosite:<code>"). The wire name is the member's name.

#include "core/model/enum_names.h"

enum class GeoType { ip, site };

constexpr EnumDescription<2> describeEnum(GeoType) {
    return {"GeoType", {"ip", "site"}};
}
