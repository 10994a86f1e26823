#pragma once

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

#include <QMetaObject>

#include "base/async/clock.h"

// A clock that stands still until the test moves it. Sleepers wake, in the order of their wake-up
// times, inside advance(), so a test can walk through timers of days in microseconds. A sleeper
// whose context goes wakes on the next turn of the event loop, as on the system clock, also when
// the clock itself has gone by then.
class TestClock final : public Clock {
public:
    explicit TestClock(TimePoint start = TimePoint(std::chrono::seconds(1'700'000'000)));

    TimePoint now() const override { return m_now; }
    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                               QPointer<QObject> context) override;
    using Clock::sleepFor;

    // Moves the time forward, waking every sleeper whose time comes within the step (also those
    // that fell asleep again during the step).
    void advance(std::chrono::milliseconds step);
    void setNow(TimePoint now) { m_now = now; }
    std::size_t sleeperCount() const { return m_sleepers->size(); }

private:
    struct Sleeper {
        TimePoint wakeAt;
        std::uint64_t order;
        std::coroutine_handle<> handle;
        QMetaObject::Connection contextGone;
    };
    using Sleepers = std::vector<Sleeper>;
    struct SleepAwaiter {
        TestClock* clock;
        TimePoint wakeAt;
        QPointer<QObject> context;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };

    static void wake(Sleepers& sleepers, std::uint64_t order);

    TimePoint m_now;
    std::uint64_t m_nextOrder = 0;
    // Shared with the wake-ups of sleepers whose context went, which may run after the clock has.
    std::shared_ptr<Sleepers> m_sleepers = std::make_shared<Sleepers>();
};
