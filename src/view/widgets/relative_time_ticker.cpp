/*
 * Sleeps until the shown wording would change, refreshes it and sleeps again, in a coroutine
 * started when the widget shows. Each restart or stop raises m_generation, and a run ends when it
 * wakes to find its own number out of date, so a sleeping run needs no cancelling.
 */
#include "view/widgets/relative_time_ticker.h"

#include <utility>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "base/async/spawn_guarded.h"
#include "l10n/display_format.h"

RelativeTimeTicker::RelativeTimeTicker(QWidget* shown, Clock& clock, Then then,
                                       std::function<void()> refresh)
    : QObject(shown),
      m_shown(shown),
      m_clock(clock),
      m_then(std::move(then)),
      m_refresh(std::move(refresh)) {
    shown->installEventFilter(this);
    // A widget that is already visible sends no Show event to start the steps.
    if (shown->isVisible()) {
        restart();
    }
}

void RelativeTimeTicker::follow() {
    if (!m_shown->isVisible()) {
        return;
    }
    if (!m_following || m_then() != m_following) {
        restart();
    }
}

bool RelativeTimeTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_shown) {
        if (event->type() == QEvent::Show) {
            // What it says may have gone stale while it was hidden; the refresh may follow
            // the time itself.
            m_refresh();
            if (!m_following) {
                restart();
            }
        } else if (event->type() == QEvent::Hide) {
            stop();
        }
    }
    return QObject::eventFilter(watched, event);
}

void RelativeTimeTicker::restart() {
    stop();
    m_following = m_then();
    if (m_following) {
        spawnGuarded(run(m_generation));
    }
}

void RelativeTimeTicker::stop() {
    ++m_generation;
    m_following.reset();
}

QCoro::Task<void> RelativeTimeTicker::run(std::uint64_t generation) {
    const QPointer<QObject> self(this);
    while (m_following) {
        const std::chrono::milliseconds wait =
            DisplayFormat::relativeTimeStaysFor(*m_following, m_clock.now());
        QCoro::Task<bool> sleeping = m_clock.sleepFor(wait, self);
        const bool alive = co_await sleeping;
        // `alive` is tested first, so that a false result ends the run without reading a member.
        if (!alive || generation != m_generation) {
            co_return;
        }
        // Set before the refresh, so that a follow() from inside it finds the same time and does
        // not restart.
        m_following = m_then();
        m_refresh();
        // The refresh may have restarted the ticker; going on would leave two runs refreshing.
        if (generation != m_generation) {
            co_return;
        }
    }
}
