#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/state/async_value_notifier.h"
#include "base/state/subscription.h"
#include "core/repository/database/table_change_tracker.h"

// A query that is run again whenever one of the tables it reads has changed. A listener gets the
// first result on the next event-loop turn and a fresh, complete result after every commit that
// touched one of those tables; a failed run reaches it as an error instead. When its subscription
// ends, it hears nothing more. fetch() gives the current result once, for callers that need no
// updates.
template <class T>
class LiveQuery final {
public:
    using Value = T;
    using Run = std::function<T()>;
    using OnData = std::function<void(const T&)>;
    using OnError = std::function<void(std::exception_ptr)>;

    LiveQuery(TableChangeTracker& tracker, std::vector<std::string> tables, Run run)
        : m_tracker(&tracker), m_tables(std::move(tables)), m_run(std::move(run)) {}

    // Without `onError`, a failure goes to the guarded zone.
    Subscription listen(OnData onData, OnError onError = {}) const {
        return m_tracker->watch(
            m_tables, [run = m_run, onData = std::move(onData), onError = std::move(onError)] {
                std::optional<T> result;
                try {
                    result.emplace(run());
                } catch (...) {
                    if (!onError) {
                        throw;
                    }
                    onError(std::current_exception());
                    return;
                }
                onData(*result);
            });
    }

    // Shows every result, or the failure, in `notifier` while the subscription lives.
    Subscription feed(AsyncValueNotifier<T>& notifier) const {
        return listen(
            [&notifier](const T& value) { notifier.setData(value); },
            [&notifier](std::exception_ptr error) { notifier.setError(std::move(error)); });
    }

    T fetch() const { return m_run(); }

    // The same query with every result turned by `f`.
    template <class F>
    auto map(F f) const -> LiveQuery<std::invoke_result_t<F, T>> {
        using U = std::invoke_result_t<F, T>;
        return LiveQuery<U>(*m_tracker, m_tables,
                            [run = m_run, f = std::move(f)]() -> U { return f(run()); });
    }

    const std::vector<std::string>& tables() const { return m_tables; }

private:
    TableChangeTracker* m_tracker;
    std::vector<std::string> m_tables;
    Run m_run;
};
