/*
 * Waits by suspending a coroutine on a single-shot Qt timer, and reads the time from the system
 * clock. The token overload passes the token's object as the context of the virtual wait.
 * Milliseconds come from the virtual now().
 */
#include "base/async/clock.h"

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QTimer>

namespace {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }

    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                               QPointer<QObject> context) override {
        // Kept from before the wait: afterwards a null context could mean none given or one
        // destroyed.
        const bool hadContext = !context.isNull();
        QTimer timer;
        timer.setSingleShot(true);
        if (hadContext) {
            QObject::connect(context.data(), &QObject::destroyed, &timer,
                             [&timer] { timer.start(0); });
        }
        timer.start(std::max(duration, std::chrono::milliseconds(0)));
        co_await timer;
        co_return !hadContext || !context.isNull();
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

QCoro::Task<bool> Clock::sleepFor(std::chrono::milliseconds duration, LifeToken::Watch token) {
    // The lock lasts for this statement only; held longer, it would keep the mark alive and the
    // wait could not end early.
    const QPointer<QObject> context(token.lock().get());
    if (context.isNull()) {
        co_return false;
    }
    QCoro::Task<bool> sleeping = sleepFor(duration, context);
    co_await sleeping;
    co_return !token.expired();
}

std::int64_t Clock::nowMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
}
