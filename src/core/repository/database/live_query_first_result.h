#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "base/state/subscription.h"
#include "core/repository/database/live_query.h"

// The first result of a live query, awaited: it arrives on a later event-loop turn, so whatever
// ran in between (an edit of the state being loaded) is seen by the code after the wait. A failed
// run is thrown. The query stops listening once the result is in.
template <class T>
class FirstResultAwaiter final {
public:
    explicit FirstResultAwaiter(LiveQuery<T> query) : m_query(std::move(query)) {}
    // Moved only before it is awaited; its listener points at the awaited object itself.
    FirstResultAwaiter(FirstResultAwaiter&&) = default;
    FirstResultAwaiter& operator=(FirstResultAwaiter&&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        m_subscription = m_query.listen(
            [this, waiter](const T& value) {
                m_value.emplace(value);
                finish(waiter);
            },
            [this, waiter](std::exception_ptr error) {
                m_error = std::move(error);
                finish(waiter);
            });
    }
    T await_resume() {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return std::move(*m_value);
    }

private:
    void finish(std::coroutine_handle<> waiter) {
        m_subscription.cancel();
        waiter.resume();
    }

    LiveQuery<T> m_query;
    Subscription m_subscription;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <class T>
QCoro::Task<T> firstResult(LiveQuery<T> query) {
    T result = co_await FirstResultAwaiter<T>(std::move(query));
    co_return result;
}
