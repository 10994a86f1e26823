#pragma once

#include <coroutine>
#include <deque>
#include <optional>
#include <utility>

#include <QtGlobal>

// A mutex for coroutines on the event loop: `co_await mutex.lock()` suspends until the lock is
// free and gives a guard that unlocks when it goes out of scope, on every path (also when the
// holder throws). Waiters get the lock in the order they asked for it; the hand-over happens on the
// next event-loop turn, so an unlock never runs the next holder inside the current one.
class AsyncMutex final {
public:
    class [[nodiscard]] Guard final {
    public:
        Guard(Guard&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                unlock();
                m_mutex = std::exchange(other.m_mutex, nullptr);
            }
            return *this;
        }
        ~Guard() { unlock(); }
        // Unlocks before the end of the scope; later calls do nothing.
        void unlock() {
            if (auto* mutex = std::exchange(m_mutex, nullptr)) {
                mutex->release();
            }
        }

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex* mutex) : m_mutex(mutex) {}
        AsyncMutex* m_mutex;
    };

    class LockAwaiter final {
    public:
        bool await_ready() const noexcept { return m_mutex->tryAcquire(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_mutex->m_waiters.push_back(waiter); }
        Guard await_resume() const noexcept { return Guard(m_mutex); }

    private:
        friend class AsyncMutex;
        explicit LockAwaiter(AsyncMutex* mutex) : m_mutex(mutex) {}
        AsyncMutex* m_mutex;
    };

    AsyncMutex() = default;
    Q_DISABLE_COPY_MOVE(AsyncMutex)

    // co_await it for a Guard.
    LockAwaiter lock() { return LockAwaiter(this); }
    // The lock when it is free now; nothing when it is held or promised to a waiter.
    std::optional<Guard> tryLock();
    bool isLocked() const { return m_locked; }

private:
    bool tryAcquire() noexcept;
    void release();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
