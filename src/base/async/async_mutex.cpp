#include "base/async/async_mutex.h"

#include <QCoreApplication>
#include <QMetaObject>

std::optional<AsyncMutex::Guard> AsyncMutex::tryLock() {
    if (!tryAcquire()) {
        return std::nullopt;
    }
    return Guard(this);
}

bool AsyncMutex::tryAcquire() noexcept {
    if (m_locked) {
        return false;
    }
    m_locked = true;
    return true;
}

void AsyncMutex::release() {
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock stays taken: it passes straight to the first waiter, so nobody can slip in between.
    const auto next = m_waiters.front();
    m_waiters.pop_front();
    auto* app = QCoreApplication::instance();
    if (!app) {
        next.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [next] { next.resume(); }, Qt::QueuedConnection);
}
