#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/json/strict_json.h"

// Whether the server of a connection answers at all, asked directly rather than through the core:
// a TCP connection to its address, and for a TLS transport the TLS handshake the core would make
// (the same server name, the certificate checked unless the configuration allows any). It tells a
// dead or refusing server from a check site that cannot be reached behind a working one.
namespace ServerHandshake {

struct Target {
    std::string address;
    int port = 0;
    bool tls = false;
    std::string serverName;
    bool allowInsecure = false;
};

// The server of the configuration's first outbound; nothing when its transport runs over UDP
// (mKCP, QUIC), when it dials through another outbound, or when it names no server, since no
// handshake of ours would say what the core meets there.
std::optional<Target> of(const Json& configuration);

enum class Greeting {
    // Refused, no answer within the time-out, or a handshake that failed for another reason.
    silent,
    // The server took the connection (and, over TLS, finished the handshake).
    answered,
    // The TLS handshake failed on the server's certificate: not trusted, expired, or for
    // another name.
    certificateRefused,
};

QCoro::Task<Greeting> greet(Target target, std::chrono::milliseconds timeout);

}  // namespace ServerHandshake
