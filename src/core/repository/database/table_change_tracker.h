#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QtGlobal>

#include "base/state/subscription.h"

class QObject;

// Tells the live queries which tables changed. Every write names the tables it touches; inside a
// transaction the names are held until the outermost level commits (a rolled-back level drops its
// own), and a committed change is announced on the next event-loop turn, all commits of one turn
// together. Each watcher runs at most once per announcement, and once on the turn after it was
// added. Use it from the UI thread only.
class TableChangeTracker final {
public:
    TableChangeTracker();
    ~TableChangeTracker();
    Q_DISABLE_COPY_MOVE(TableChangeTracker)

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return !m_levels.empty(); }
    // The number of open levels; 1 is the outermost.
    std::size_t depth() const { return m_levels.size(); }

    void markChanged(const std::vector<std::string>& tables);

    // Calls `onChange` on the next turn, and after every announced change of one of `tables`,
    // until the subscription ends. An exception of `onChange` goes to the guarded zone.
    Subscription watch(std::vector<std::string> tables, std::function<void()> onChange);

private:
    struct Watcher;
    struct State;

    void schedule();
    void announce();

    std::vector<std::set<std::string>> m_levels;
    std::shared_ptr<State> m_state;
};
