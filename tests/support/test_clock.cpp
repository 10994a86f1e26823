/*
 * Keeps a list of suspended coroutines and resumes them when a test moves the time. sleepFor()
 * suspends through SleepAwaiter, which files the coroutine under a unique order number. advance()
 * resumes those that are due, and wake() resumes one whose context was destroyed; whichever comes
 * first removes the entry, so a coroutine is resumed once.
 */
#include "support/test_clock.h"

#include <algorithm>

#include <QCoreApplication>

TestClock::TestClock(TimePoint start) : m_now(start) {}

QCoro::Task<bool> TestClock::sleepFor(std::chrono::milliseconds duration,
                                      QPointer<QObject> context) {
    const bool hadContext = !context.isNull();
    // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await twice, and this one holds
    // a QPointer.
    SleepAwaiter sleeping{this, m_now + std::max(duration, std::chrono::milliseconds(0)), context};
    co_await sleeping;
    // False only when a context was given and has gone; a sleep without one gives true.
    co_return !hadContext || !context.isNull();
}

void TestClock::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    const std::uint64_t order = clock->m_nextOrder++;
    QMetaObject::Connection contextGone;
    if (!context.isNull()) {
        contextGone = QObject::connect(
            context.data(), &QObject::destroyed, [sleepers = clock->m_sleepers, order] {
                // Queued, so the coroutine does not resume in the middle of the context's
                // destruction.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [sleepers, order] { wake(*sleepers, order); },
                    Qt::QueuedConnection);
            });
    }
    clock->m_sleepers->push_back({wakeAt, order, h, contextGone});
}

void TestClock::wake(Sleepers& sleepers, std::uint64_t order) {
    const auto sleeper = std::find_if(sleepers.begin(), sleepers.end(),
                                      [order](const Sleeper& s) { return s.order == order; });
    // advance() may have woken this sleeper while the queued call was waiting.
    if (sleeper == sleepers.end()) {
        return;
    }
    const auto handle = sleeper->handle;
    sleepers.erase(sleeper);
    handle.resume();
}

void TestClock::advance(std::chrono::milliseconds step) {
    const TimePoint target = m_now + step;
    auto& sleepers = *m_sleepers;
    for (;;) {
        auto next =
            std::min_element(sleepers.begin(), sleepers.end(), [](const auto& a, const auto& b) {
                // Sleepers due at the same moment wake in the order they fell asleep.
                return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.order < b.order;
            });
        if (next == sleepers.end() || next->wakeAt > target) {
            break;
        }
        // Copied and erased before resuming, because the coroutine may sleep again and grow the
        // vector, which invalidates iterators. The search then starts afresh.
        const auto sleeper = *next;
        sleepers.erase(next);
        QObject::disconnect(sleeper.contextGone);
        // After setNow() has jumped past a wake-up time, the clock must not step back to it.
        m_now = std::max(m_now, sleeper.wakeAt);
        sleeper.handle.resume();
    }
    m_now = target;
}
