#pragma once

#include <exception>
#include <utility>

#include <QtGlobal>

#include "base/async/guarded_zone.h"

// Runs `reset` when the scope that holds it ends, by return or by throw (in a coroutine also after
// any number of suspensions). State set for the length of some work (a pending flag, a running
// mark, a counter) then cannot stay behind on a path that was forgotten.
//
//   m_pressPending = true;
//   const ScopeExit pressEnded([this] { m_pressPending = false; });
//
// The reset runs while an exception may be passing, so it cannot throw on: what it throws goes to
// the guarded zone, and the error that was passing, if any, goes on unchanged.
template <class Reset>
class [[nodiscard]] ScopeExit final {
public:
    explicit ScopeExit(Reset reset) : m_reset(std::move(reset)) {}
    ~ScopeExit() {
        try {
            m_reset();
        } catch (...) {
            GuardedZone::report(std::current_exception());
        }
    }
    Q_DISABLE_COPY_MOVE(ScopeExit)

private:
    Reset m_reset;
};
