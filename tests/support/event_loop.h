#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

// Runs the Qt event loop until `condition` holds or `timeout` has passed; gives whether it holds.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

// Asks `probe` until it holds or `timeout` has passed, running the event loop for `interval`
// between two asks; gives whether it holds. For a probe that waits itself (a call to another
// process), which a condition of runUntil, asked after every turn, must not.
bool pollUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = 50ms);

// Runs the event loop until every task handed to spawnGuarded has ended, or `timeout` has passed;
// gives whether they all did. It marks the end of the work already started, for a check that
// nothing more comes of it.
bool runUntilSpawnedTasksEnd(std::chrono::milliseconds timeout = 30s);

// Runs the event loop for about `duration` (for "nothing more arrives" checks).
void runFor(std::chrono::milliseconds duration);

// Delivers everything that is already posted, deferred deletions included.
void processEvents();

// Runs the event loop until the task ends and gives its result or rethrows its error.
// Throws std::runtime_error when it does not end within the time-out.
template <class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = 10s) {
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    };
    auto outcome = std::make_shared<Outcome>();
    [](QCoro::Task<T> t, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->value = true;
            } else {
                out->value = co_await std::move(t);
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    if (!runUntil([&] { return outcome->done; }, timeout)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}
