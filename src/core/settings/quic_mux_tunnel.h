#pragma once

#include "core/model/enum_names.h"

// What the multiplexed tunnel does with QUIC (UDP port 443).
enum class QUICMuxTunnel { reject, allow, skip };

constexpr EnumDescription<3> describeEnum(QUICMuxTunnel) {
    return {"QUICMuxTunnel", {"reject", "allow", "skip"}};
}
