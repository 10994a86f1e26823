#pragma once

#include <chrono>
#include <cstdint>

using namespace std::chrono_literals;

// A TCP port of 127.0.0.1 that this process holds bound, not listening, until it ends: the system
// gives it to no other program (tests running side by side never meet on one), a connection to it
// is refused, and a server that binds it by number with SO_REUSEADDR listens on it (v2ray,
// ss-server, microsocks and Qt's servers all do).
std::uint16_t freeLoopbackPort();

// Whether something accepts TCP connections on 127.0.0.1:port within the time-out.
bool waitUntilListening(std::uint16_t port, std::chrono::milliseconds timeout = 30s);

// Whether a UDP socket of this machine is bound to the port (on any address) within the
// time-out: a server that takes no TCP connection is up.
bool waitUntilBoundUdp(std::uint16_t port, std::chrono::milliseconds timeout = 30s);
