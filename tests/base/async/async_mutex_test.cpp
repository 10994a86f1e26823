/*
 * Checks that a coroutine mutex admits one holder at a time, in order of arrival, and that its
 * guard gives the lock back after a normal end, a throw or an early unlock. Two helper coroutines
 * take the lock, one keeping it across a timer wait and one throwing under it. A suspended waiter
 * goes on only when the event loop turns, hence runUntil and runTask.
 */
#include "base/async/async_mutex.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <string>
#include <vector>

#include "base/async/spawn_guarded.h"
#include "support/event_loop.h"

namespace {

// The mutex and the log are references used after suspensions, so both must outlive the task; the
// name is copied into the coroutine.
QCoro::Task<void> holdBriefly(AsyncMutex& mutex, std::vector<std::string>& log, std::string name) {
    auto guard = co_await mutex.lock();
    log.push_back(name + " in");
    QTimer timer;
    timer.start(2);
    co_await timer;
    log.push_back(name + " out");
}

QCoro::Task<void> throwWhileHolding(AsyncMutex& mutex) {
    auto guard = co_await mutex.lock();
    throw std::runtime_error("failed while holding");
}

}  // namespace

TEST(AsyncMutex, WaitersGetTheLockInOrderOneAtATime) {
    AsyncMutex mutex;
    std::vector<std::string> log;
    auto a = holdBriefly(mutex, log, "a");
    auto b = holdBriefly(mutex, log, "b");
    auto c = holdBriefly(mutex, log, "c");
    ASSERT_TRUE(runUntil([&] { return log.size() == 6; }));
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
    // The guard of "c" ends in the same resumption that writes the sixth entry, so the lock is
    // already free here.
    EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, TryLockFailsWhileHeldOrPromisedToAWaiter) {
    AsyncMutex mutex;
    auto held = mutex.tryLock();
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(mutex.tryLock().has_value());

    std::vector<std::string> log;
    auto waiter = holdBriefly(mutex, log, "w");
    held.reset();  // hands the lock to the waiter on the next turn
    // No guard exists at this moment, yet a newcomer must not overtake "w".
    EXPECT_FALSE(mutex.tryLock().has_value());
    ASSERT_TRUE(runUntil([&] { return log.size() == 2; }));
    EXPECT_TRUE(mutex.tryLock().has_value());
}

TEST(AsyncMutex, UnlocksWhenTheHolderThrows) {
    AsyncMutex mutex;
    bool threw = false;
    try {
        runTask(throwWhileHolding(mutex));
    } catch (const std::runtime_error&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, EarlyUnlockIsNotRepeatedByTheGuard) {
    AsyncMutex mutex;
    auto guard = mutex.tryLock();
    guard->unlock();
    EXPECT_FALSE(mutex.isLocked());
    // With a new holder in place, a second release by the old guard would show as an unlocked
    // mutex.
    auto other = mutex.tryLock();
    guard.reset();  // must not release the other holder's lock
    EXPECT_TRUE(mutex.isLocked());
}
