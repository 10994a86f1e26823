#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/model/date_time.h"
#include "core/model/field_change.h"
#include "core/model/vpn.h"
#include "feature/connection/vpn_state.h"

// The connection as the home screen shows it: its state, its server, the two current rates, when
// the core was first seen connected and for how long, the local SOCKS port, and whether the
// connection was lost.
struct VpnConnectorState {
    VpnState state = VpnState::stopped;
    // The connection's notification, drawn when the core is first seen connected.
    std::optional<std::int64_t> notificationId;
    // The current rates in bytes per second; the home screen writes them in its language.
    std::optional<double> upStreamSpeed;
    std::optional<double> downStreamSpeed;
    std::optional<DateTime> connectionDateTime;
    std::optional<std::chrono::microseconds> duration;
    std::string socksPort = "10810";
    // Traffic stopped passing through the server of a connection that was up, or its core ended;
    // cleared when traffic passes again and by a start or a stop.
    bool connectionLost = false;
    // The server the connection runs through: the one it was started with, or the one the core
    // moved it to when that one stopped carrying traffic. Kept after the connection ends, until
    // the next start; absent for a connection this run did not start (the application was
    // restarted while connected).
    std::optional<Vpn> server;

    struct Changes {
        FieldChange<VpnState> state;
        FieldChange<std::optional<std::int64_t>> notificationId;
        FieldChange<std::optional<double>> upStreamSpeed;
        FieldChange<std::optional<double>> downStreamSpeed;
        FieldChange<std::optional<DateTime>> connectionDateTime;
        FieldChange<std::optional<std::chrono::microseconds>> duration;
        FieldChange<std::string> socksPort;
        FieldChange<bool> connectionLost;
        FieldChange<std::optional<Vpn>> server;
    };

    VpnConnectorState copyWith(Changes changes) const;
    // The duration as "hh:mm:ss"; "00:00:00" without one.
    std::string durationTime() const;
    std::string toString() const;

    bool operator==(const VpnConnectorState&) const = default;
};
