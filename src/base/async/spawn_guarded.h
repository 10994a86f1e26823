#pragma once

#include <chrono>
#include <utility>

#include <qcoro/qcorotask.h>

// Starts work without waiting for it. A QCoro task that nobody awaits drops its exception silently;
// a task handed here reports it to the guarded zone instead (logged at SEVERE, sent to the crash
// reporter). The task keeps running after this returns; its result, if any, is discarded.
void spawnGuarded(QCoro::Task<void>&& task);

template <class T>
void spawnGuarded(QCoro::Task<T>&& task) {
    spawnGuarded(
        [](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
}

// For the end of a process, once the objects of its run have gone: runs the event loop until every
// spawned task has ended, or `bound` has passed, and gives whether all ended. The waits of the
// objects that went end within a turn or two (a clock's sleep, a page's result); a coroutine
// frame is freed only when its task ends, so one still waiting at exit would be left behind.
bool finishSpawnedTasks(std::chrono::milliseconds bound);
