#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>

#include "base/async/completer.h"

// Waits until `sender` emits `signal` or the time is up; gives whether it emitted. Unlike QCoro's
// waits, it also ends, with false, when the sender is destroyed (its owner went while it waited),
// so that no wait is left pending for ever. The waiter resumes on the next event-loop turn, never
// inside the sender's emission or destruction.
template <class Sender, class Signal>
QCoro::Task<bool> waitForSignal(Sender& sender, Signal signal, std::chrono::milliseconds within) {
    Completer<bool> ended;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ended] { ended.complete(false); });
    QObject::connect(&sender, signal, &timer, [&ended] { ended.complete(true); });
    QObject::connect(&sender, &QObject::destroyed, &timer, [&ended] { ended.complete(false); });
    timer.start(within);
    QCoro::Task<bool> waiting = ended.future();
    co_return co_await waiting;
}
