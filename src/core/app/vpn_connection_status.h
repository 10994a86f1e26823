#pragma once

// What the connection engine last learnt from the core: whether the connection is up, and the
// local SOCKS port to route through while it is.
struct VPNConnectionStatus {
    static constexpr int defaultPort = 10810;

    bool isConnected = false;
    // 0 when the core's port text is not a number.
    int port = defaultPort;

    bool operator==(const VPNConnectionStatus&) const = default;
};
