/*
 * Makes changed copies of the connection's state and its text forms; nothing here modifies the
 * receiver, so a state already handed out keeps its values.
 */
#include "feature/connection/vpn_connector_state.h"

#include "core/extensions/duration.h"
#include "core/model/record_text.h"

// A field added to the struct needs its own line here besides its entry in Changes; without it the
// change is dropped and nothing fails to compile.
VpnConnectorState VpnConnectorState::copyWith(Changes c) const {
    VpnConnectorState copy = *this;
    std::move(c.state).applyTo(copy.state);
    std::move(c.notificationId).applyTo(copy.notificationId);
    std::move(c.upStreamSpeed).applyTo(copy.upStreamSpeed);
    std::move(c.downStreamSpeed).applyTo(copy.downStreamSpeed);
    std::move(c.connectionDateTime).applyTo(copy.connectionDateTime);
    std::move(c.duration).applyTo(copy.duration);
    std::move(c.socksPort).applyTo(copy.socksPort);
    std::move(c.connectionLost).applyTo(copy.connectionLost);
    std::move(c.server).applyTo(copy.server);
    return copy;
}

std::string VpnConnectorState::durationTime() const {
    return DurationUtils::formatHms(duration.value_or(std::chrono::microseconds::zero()));
}

std::string VpnConnectorState::toString() const {
    // An absent duration stays absent here, while durationTime would write it like one of zero
    // length. Of the server only the id is written.
    return RecordText("VpnConnectorState")
        .field("state", state)
        .field("notificationId", notificationId)
        .field("upStreamSpeed", upStreamSpeed)
        .field("downStreamSpeed", downStreamSpeed)
        .field("connectionDateTime", connectionDateTime)
        .field("duration", duration ? std::optional<std::string>(durationTime()) : std::nullopt)
        .field("socksPort", socksPort)
        .field("connectionLost", connectionLost)
        .field("server", server ? server->id : std::nullopt)
        .str();
}
