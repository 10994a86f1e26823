#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "base/async/clock.h"
#include "base/async/completer.h"
#include "base/async/spawn_guarded.h"

// The value a listener delivers to the completer, or nothing once the wait has passed on the
// clock.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(Clock& clock, std::chrono::milliseconds wait,
                                          std::shared_ptr<Completer<std::optional<T>>> completer) {
    spawnGuarded([](Clock& timer, std::chrono::milliseconds duration,
                    std::weak_ptr<Completer<std::optional<T>>> pending) -> QCoro::Task<void> {
        QCoro::Task<bool> sleeping = timer.sleepFor(duration, pending);
        co_await sleeping;
        if (const auto waiting = pending.lock()) {
            waiting->complete(std::nullopt);
        }
    }(clock, wait, completer));
    auto future = completer->future();
    co_return co_await std::move(future);
}
