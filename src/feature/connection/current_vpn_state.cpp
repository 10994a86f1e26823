/*
 * Renders the state as text through RecordText, handing an unset server or status on as an empty
 * optional.
 */
#include "feature/connection/current_vpn_state.h"

#include "core/model/record_text.h"

std::string CurrentVpnState::toString() const {
    return RecordText("CurrentVpnState")
        .field("vpn", vpn ? std::optional(vpn->toString()) : std::nullopt)
        .field("vpnStatus", vpnStatus ? std::optional(vpnStatus->toString()) : std::nullopt)
        .field("selectedDateTime", selectedDateTime)
        .str();
}
