#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QtGlobal>

// The one value that an operation delivers later, such as the result of a dialog or of a page
// pushed onto the navigation stack. complete() hands it to the coroutine that awaits future();
// the waiter resumes on the next event-loop turn, never inside complete(), so the code that closes
// a dialog has returned before its opener runs on. A completer destroyed before it completed gives
// a default value (an empty optional, an empty std::any): an abandoned result is no result.
// Only the first completion counts, and future() may be awaited by one coroutine.
template <class T>
class Completer final {
public:
    Completer() = default;
    ~Completer() { complete(T{}); }
    Q_DISABLE_COPY_MOVE(Completer)

    void complete(T value) {
        auto& state = *m_state;
        if (state.value) {
            return;
        }
        state.value = std::move(value);
        if (auto waiter = std::exchange(state.waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    bool isCompleted() const { return m_state->value.has_value(); }

    QCoro::Task<T> future() const {
        // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await twice, which would
        // drop the state's reference count below the true one.
        Awaiter awaiter{m_state};
        co_return co_await awaiter;
    }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
        T await_resume() { return std::move(*state->value); }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
