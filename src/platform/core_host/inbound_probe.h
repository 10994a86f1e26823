#pragma once

#include <chrono>
#include <string>

#include <qcoro/qcorotask.h>

// Whether a TCP listener at the address and port accepts a connection within the time-out.
namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout);

}  // namespace InboundProbe
