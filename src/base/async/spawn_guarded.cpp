#include "base/async/spawn_guarded.h"

#include <atomic>
#include <coroutine>
#include <exception>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include "base/async/guarded_zone.h"

namespace {

std::atomic<std::size_t> running{0};

// A coroutine that starts at once, owns itself and hands an escaping exception to the zone.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { GuardedZone::report(std::current_exception()); }
    };
};

// Counts the task from its start to its end, however it ends.
struct Running {
    Running() { ++running; }
    ~Running() { --running; }
    Q_DISABLE_COPY_MOVE(Running)
};

Detached awaitGuarded(QCoro::Task<void> task) {
    const Running counted;
    co_await std::move(task);
}

}  // namespace

void spawnGuarded(QCoro::Task<void>&& task) {
    awaitGuarded(std::move(task));
}

bool finishSpawnedTasks(std::chrono::milliseconds bound) {
    // At least one turn: a result handed over just before (a page's, a dialog's) resumes its
    // waiter on the next turn, also where no spawned task waits for it.
    const QDeadlineTimer deadline(bound);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (running.load() == 0 || deadline.hasExpired()) {
            break;
        }
        QThread::msleep(1);
    }
    return running.load() == 0;
}
