#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <qcoro/qcorotask.h>

namespace TcpConnect {

// Whether a TCP connection to the host (a name or an address) and port opens within the time-out;
// it is closed again at once. A refusal ends the wait at once.
QCoro::Task<bool> opens(std::string host, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace TcpConnect
