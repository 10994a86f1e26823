#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "base/async/spawn_guarded.h"
#include "base/state/async_value.h"
#include "base/state/state_notifier.h"

// A notifier of an asynchronously arriving value: the holder of a future or stream provider.
// Starts loading; load() runs a task and shows its value or its failure; a stream feeds it through
// setData()/setError(). A load that a newer load or a feed has overtaken is dropped when it ends,
// and nothing is delivered after the notifier is gone.
template <class T>
class AsyncValueNotifier : public StateNotifier<AsyncValue<T>> {
public:
    AsyncValueNotifier() : StateNotifier<AsyncValue<T>>(AsyncValue<T>::loading()) {}

    void load(QCoro::Task<T> task) {
        const auto generation = ++*m_generation;
        spawnGuarded(deliver(m_generation, generation, this, std::move(task)));
    }

    void setLoading() { set(AsyncValue<T>::loading()); }
    void setData(T value) { set(AsyncValue<T>::data(std::move(value))); }
    void setError(std::exception_ptr error) { set(AsyncValue<T>::error(std::move(error))); }

private:
    void set(AsyncValue<T> next) {
        ++*m_generation;
        this->setState(std::move(next));
    }

    static QCoro::Task<void> deliver(std::weak_ptr<std::uint64_t> token, std::uint64_t generation,
                                     AsyncValueNotifier* self, QCoro::Task<T> task) {
        std::optional<AsyncValue<T>> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(task));
        } catch (...) {
            result = AsyncValue<T>::error(std::current_exception());
        }
        const auto current = token.lock();
        if (current && *current == generation) {
            self->setState(std::move(*result));
        }
    }

    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};
