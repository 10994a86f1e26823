#pragma once

#include <chrono>
#include <coroutine>
#include <vector>

#include "base/async/clock.h"

// A clock that stands still until the test moves it. Sleepers wake, in the order of their wake-up
// times, inside advance(), so a test can walk through timers of days in microseconds.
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
    std::size_t sleeperCount() const { return m_sleepers.size(); }

private:
    struct Sleeper {
        TimePoint wakeAt;
        std::uint64_t order;
        std::coroutine_handle<> handle;
    };
    struct SleepAwaiter {
        TestClock* clock;
        TimePoint wakeAt;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            clock->m_sleepers.push_back({wakeAt, clock->m_nextOrder++, h});
        }
        void await_resume() const noexcept {}
    };

    TimePoint m_now;
    std::uint64_t m_nextOrder = 0;
    std::vector<Sleeper> m_sleepers;
};
