/*
 * Collects the names of written tables and passes them to watchers through queued calls on the
 * event loop. Names go into the innermost open transaction level, or straight into the shared
 * changed set when none is open; commits merge them outwards until they reach that set. schedule()
 * then queues one announce(), which empties the set and runs the affected watchers. Subscriptions
 * hold only weak pointers, so they may outlive the tracker.
 */
#include "core/repository/database/table_change_tracker.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

#include "base/async/guarded_zone.h"

struct TableChangeTracker::Watcher {
    std::vector<std::string> tables;
    std::function<void()> onChange;
    // Cleared when the subscription ends, so a copy of the list that announce() is still walking
    // skips this watcher.
    bool active = true;
    bool ran = false;
};

struct TableChangeTracker::State {
    // Queued calls die with this object, so nothing is delivered after the tracker is gone.
    QObject context;
    std::vector<std::shared_ptr<Watcher>> watchers;
    std::set<std::string> changed;
    // True from the queuing of announce() until it starts, which lets all commits of one turn
    // share a single call.
    bool scheduled = false;
};

namespace {

void run(const std::function<void()>& onChange) {
    try {
        // An exception is caught per watcher, so it neither stops the watchers after it nor
        // escapes into Qt's event loop.
        onChange();
    } catch (...) {
        GuardedZone::report(std::current_exception());
    }
}

}  // namespace

TableChangeTracker::TableChangeTracker() : m_state(std::make_shared<State>()) {}

TableChangeTracker::~TableChangeTracker() = default;

void TableChangeTracker::beginTransaction() {
    m_levels.emplace_back();
}

// Needs an open level, because back() and pop_back() on an empty vector are undefined.
void TableChangeTracker::commitTransaction() {
    auto level = std::move(m_levels.back());
    m_levels.pop_back();
    if (m_levels.empty()) {
        m_state->changed.merge(level);
        if (!m_state->changed.empty()) {
            schedule();
        }
    } else {
        // With {a} committed inside a level holding {b}, the outer level now holds {a, b}; rolling
        // it back later drops both names.
        m_levels.back().merge(level);
    }
}

void TableChangeTracker::rollbackTransaction() {
    m_levels.pop_back();
}

void TableChangeTracker::markChanged(const std::vector<std::string>& tables) {
    auto& target = m_levels.empty() ? m_state->changed : m_levels.back();
    target.insert(tables.begin(), tables.end());
    if (m_levels.empty() && !tables.empty()) {
        schedule();
    }
}

Subscription TableChangeTracker::watch(std::vector<std::string> tables,
                                       std::function<void()> onChange) {
    auto watcher = std::make_shared<Watcher>(Watcher{std::move(tables), std::move(onChange)});
    m_state->watchers.push_back(watcher);
    std::weak_ptr<Watcher> weakWatcher = watcher;
    QMetaObject::invokeMethod(
        &m_state->context,
        [weakWatcher] {
            // An announcement may already have run it since it was added.
            const auto w = weakWatcher.lock();
            if (w && w->active && !w->ran) {
                w->ran = true;
                run(w->onChange);
            }
        },
        Qt::QueuedConnection);
    std::weak_ptr<State> weakState = m_state;
    return Subscription([weakState, weakWatcher] {
        const auto w = weakWatcher.lock();
        if (!w) {
            return;
        }
        w->active = false;
        if (const auto state = weakState.lock()) {
            std::erase(state->watchers, w);
        }
    });
}

void TableChangeTracker::schedule() {
    if (m_state->scheduled) {
        return;
    }
    m_state->scheduled = true;
    QMetaObject::invokeMethod(
        &m_state->context, [this] { announce(); }, Qt::QueuedConnection);
}

void TableChangeTracker::announce() {
    // The flag and the set are cleared before a watcher runs, so a write made by a watcher queues
    // a new announcement instead of being lost.
    m_state->scheduled = false;
    const auto changed = std::exchange(m_state->changed, {});
    // Watchers may end, add watchers or write while they run; writes are announced next turn.
    const auto watchers = m_state->watchers;
    for (const auto& w : watchers) {
        const bool affected = std::any_of(w->tables.begin(), w->tables.end(),
                                          [&](const auto& t) { return changed.contains(t); });
        if (w->active && affected) {
            w->ran = true;
            run(w->onChange);
        }
    }
}
