#pragma once

#include <chrono>
#include <string>

#include <qcoro/qcorotask.h>

// Whether a web-socket server at the address accepts it: the socket opens, and a ping sent on it
// is answered before the time-out. A core that refuses the address's token closes the socket
// instead, so this tells a core of this run from any other server on the port.
namespace CoreHandshake {

QCoro::Task<bool> accepts(std::string address, std::chrono::milliseconds timeout);

}  // namespace CoreHandshake
