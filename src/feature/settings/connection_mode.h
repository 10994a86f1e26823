#pragma once

#include "core/model/enum_names.h"

// How the connection is offered to the system: as a tunnel, or as the local proxy that the
// system proxy is pointed at.
enum class ConnectionMode { vpn, proxy };

constexpr EnumDescription<2> describeEnum(ConnectionMode) {
    return {"ConnectionMode", {"vpn", "proxy"}};
}
