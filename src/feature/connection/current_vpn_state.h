#pragma once

#include <optional>
#include <string>

#include "core/model/date_time.h"
#include "core/model/vpn.h"
#include "core/model/vpn_status.h"

// The server the next connection uses, with its status as the chooser knew it and, when the user
// picked it in a list, when that was.
struct CurrentVpnState {
    std::optional<Vpn> vpn;
    std::optional<VpnStatus> vpnStatus;
    std::optional<DateTime> selectedDateTime;

    std::string toString() const;

    bool operator==(const CurrentVpnState&) const = default;
};
