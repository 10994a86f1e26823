#pragma once

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "base/async/life_token.h"

// The source of the current time and of waiting. Everything that reads the time or waits gets a
// Clock, so that tests drive timers of seconds to days without waiting (see TestClock in tests).
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;

    // Waits for the duration. Gives whether `context` still lives afterwards; a caller that gets
    // false must not touch its context. Without a context it gives true. A context destroyed
    // during the wait ends it on the next turn of the event loop: no wait outlasts its owner by
    // more than that, so a process whose owners have gone has nothing left waiting.
    virtual QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                                       QPointer<QObject> context) = 0;
    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration) {
        return sleepFor(duration, QPointer<QObject>());
    }
    // The same for plain objects, which hand out the watch of their LifeToken instead; the wait
    // ends in the same way when the token goes, and at once when it has gone already.
    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration, LifeToken::Watch token);

    // The wall clock and Qt timers.
    static Clock& system();

    // Milliseconds since the Unix epoch, as the preference store and the database keep dates.
    std::int64_t nowMilliseconds() const;
};
