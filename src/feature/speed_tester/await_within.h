#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "base/async/clock.h"
#include "base/async/completer.h"
#include "base/async/life_token.h"
#include "base/async/spawn_guarded.h"

// The value a listener delivers to the completer, or nothing once the wait has passed on the
// clock. The clock's wait ends with this one, so nothing is left sleeping once the value came.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(Clock& clock, std::chrono::milliseconds wait,
                                          std::shared_ptr<Completer<std::optional<T>>> completer) {
    const LifeToken waiting;
    spawnGuarded([](Clock& timer, std::chrono::milliseconds duration,
                    std::weak_ptr<Completer<std::optional<T>>> pending,
                    LifeToken::Watch stillWaiting) -> QCoro::Task<void> {
        QCoro::Task<bool> sleeping = timer.sleepFor(duration, stillWaiting);
        const bool passed = co_await sleeping;
        if (!passed) {
            co_return;
        }
        if (const auto open = pending.lock()) {
            open->complete(std::nullopt);
        }
    }(clock, wait, completer, waiting.watch()));
    auto future = completer->future();
    co_return co_await std::move(future);
}
