#include "base/async/spawn_guarded.h"

#include <coroutine>
#include <exception>

#include "base/async/guarded_zone.h"

namespace {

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

Detached awaitGuarded(QCoro::Task<void> task) {
    co_await std::move(task);
}

}  // namespace

void spawnGuarded(QCoro::Task<void>&& task) {
    awaitGuarded(std::move(task));
}
