#include "support/test_clock.h"

#include <algorithm>

TestClock::TestClock(TimePoint start) : m_now(start) {}

QCoro::Task<bool> TestClock::sleepFor(std::chrono::milliseconds duration,
                                      QPointer<QObject> context) {
    const bool hadContext = !context.isNull();
    co_await SleepAwaiter{this, m_now + std::max(duration, std::chrono::milliseconds(0))};
    co_return !hadContext || !context.isNull();
}

void TestClock::advance(std::chrono::milliseconds step) {
    const TimePoint target = m_now + step;
    for (;;) {
        auto next = std::min_element(
            m_sleepers.begin(), m_sleepers.end(), [](const auto& a, const auto& b) {
                return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.order < b.order;
            });
        if (next == m_sleepers.end() || next->wakeAt > target) {
            break;
        }
        const auto sleeper = *next;
        m_sleepers.erase(next);
        m_now = std::max(m_now, sleeper.wakeAt);
        sleeper.handle.resume();
    }
    m_now = target;
}
