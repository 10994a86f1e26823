#pragma once

#include <QtGlobal>

#include "core/model/enum_names.h"

// How the connection is offered to the system: as a tunnel, or as the local proxy that the
// system proxy is pointed at.
enum class ConnectionMode { vpn, proxy };

constexpr EnumDescription<2> describeEnum(ConnectionMode) {
    return {"ConnectionMode", {"vpn", "proxy"}};
}

// The mode of an installation that stored none. Only Windows has a tunnel; elsewhere a first
// start in VPN mode could only be refused.
#ifdef Q_OS_WIN
inline constexpr ConnectionMode defaultConnectionMode = ConnectionMode::vpn;
#else
inline constexpr ConnectionMode defaultConnectionMode = ConnectionMode::proxy;
#endif
