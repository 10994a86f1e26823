#pragma once

#include <algorithm>
#include <chrono>

#include <QElapsedTimer>
#include <QTimer>

// Watches how long the event loop goes without a turn: a timer that wants to fire every
// millisecond notes the longest time between two of its ticks, from the start of the watch on.
// The window cannot answer during such a gap.
class EventLoopGap final {
public:
    EventLoopGap() {
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_ticks.start();
    }
    EventLoopGap(const EventLoopGap&) = delete;
    EventLoopGap& operator=(const EventLoopGap&) = delete;

    // The longest gap so far, the time since the last tick included.
    std::chrono::milliseconds longest() const {
        return std::chrono::milliseconds(std::max(m_longest, m_clock.elapsed() - m_last));
    }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
