#include "base/async/scope_exit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "base/errors/errors.h"
#include "support/event_loop.h"

namespace {

// Sets the flag for the length of `work`, as the callers do with a pending press or a running test.
void flagged(bool& flag, const std::function<void()>& work) {
    flag = true;
    const ScopeExit reset([&flag] { flag = false; });
    work();
}

QCoro::Task<void> flaggedAcrossAWait(bool& flag, bool fail) {
    flag = true;
    const ScopeExit reset([&flag] { flag = false; });
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    co_await timer;
    if (fail) {
        throw StateError("failed after the wait");
    }
}

}  // namespace

// The reset runs on each way out of the scope, and what was passing goes on unchanged.
TEST(ScopeExitTest, ResetsOnReturnAndOnThrow) {
    bool flag = false;
    flagged(flag, [] {});
    EXPECT_FALSE(flag) << "after a return";

    EXPECT_THROW(flagged(flag, [] { throw StateError("failed"); }), StateError);
    EXPECT_FALSE(flag) << "after a throw";
}

// In a coroutine the guard holds across the suspension and resets on either way out after it.
TEST(ScopeExitTest, ResetsAtTheEndOfACoroutineThatWaited) {
    for (const bool fail : {false, true}) {
        bool flag = false;
        auto task = flaggedAcrossAWait(flag, fail);
        EXPECT_TRUE(flag) << "set while the coroutine waits";
        if (fail) {
            EXPECT_THROW(runTask(std::move(task)), StateError);
        } else {
            EXPECT_NO_THROW(runTask(std::move(task)));
        }
        EXPECT_FALSE(flag) << (fail ? "after a throw" : "after the end");
    }
}

// A reset that fails is not lost and does not replace the error that was passing.
TEST(ScopeExitTest, AFailingResetGoesToTheGuardedZone) {
    std::vector<std::string> reported;
    const auto previous =
        GuardedZone::installHandler([&](std::exception_ptr error, const std::string&) {
            reported.push_back(describeError(error));
        });
    const auto failingReset = [] { throw FormatError("reset failed"); };

    EXPECT_NO_THROW({ const ScopeExit reset(failingReset); });
    try {
        const ScopeExit reset(failingReset);
        throw StateError("work failed");
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "work failed");
    }
    GuardedZone::installHandler(previous);

    ASSERT_EQ(reported.size(), 2U);
    EXPECT_NE(reported[0].find("reset failed"), std::string::npos) << reported[0];
    EXPECT_NE(reported[1].find("reset failed"), std::string::npos) << reported[1];
}
