#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "base/async/clock.h"

// Whether a TCP listener at the address and port accepts a connection within the time-out.
namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout);

// Asks the loopback port again and again until it accepts, the deadline passes, `running` says
// the core that is to listen there has gone, or `context` goes. A refused loopback connect costs
// microseconds, and every millisecond waited past the core's start is added to each measurement,
// so the pause between two attempts is one millisecond.
QCoro::Task<bool> awaitListening(int port, std::chrono::steady_clock::time_point deadline,
                                 std::function<bool()> running, Clock& clock,
                                 QPointer<QObject> context);

}  // namespace InboundProbe
