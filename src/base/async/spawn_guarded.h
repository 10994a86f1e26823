#pragma once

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
