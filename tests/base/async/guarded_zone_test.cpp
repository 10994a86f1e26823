/*
 * Checks where an exception goes when no caller can catch it: from a detached task, from a timer's
 * callback, or from the error handler itself. A recorder replaces the zone's handler for the
 * length of a test, keeps a description of each error and passes it on to the usual logging. The
 * tests then compare the recorded list, which also shows an error reported twice.
 */
#include "base/async/guarded_zone.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

// Counts what reaches the zone and still logs like the default handler.
class ZoneRecorder {
public:
    ZoneRecorder()
        : m_previous(
              GuardedZone::installHandler([this](std::exception_ptr e, const std::string& stack) {
                  errors.push_back(describeError(e));
                  GuardedZone::logUncaught(e, stack);
              })) {}
    // The handler holds a pointer to this recorder, so it must be taken out before the recorder is
    // gone.
    ~ZoneRecorder() { GuardedZone::installHandler(m_previous); }
    std::vector<std::string> errors;

private:
    // Stands after the error list because members are initialised in order: the list must exist
    // before the handler that fills it is installed.
    GuardedZone::Handler m_previous;
};

QCoro::Task<void> failAfterATurn() {
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw StateError("late failure");
}

QCoro::Task<int> failAtOnce() {
    throw FormatError("early failure");
    // Never reached, but a co_return makes this a coroutine, so the exception is kept in the task
    // instead of leaving the call.
    co_return 1;
}

QCoro::Task<int> succeed(bool* ran) {
    *ran = true;
    co_return 7;
}

}  // namespace

TEST(GuardedZone, ErrorOfDetachedTaskIsLoggedAndReportedOnce) {
    LogCapture capture;
    ZoneRecorder zone;
    spawnGuarded(failAfterATurn());
    ASSERT_TRUE(runUntil([&] { return !zone.errors.empty(); }));
    // The report can come before the task has fully ended; waiting keeps it from outliving the
    // recorder and the capture.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(zone.errors, std::vector<std::string>{"StateError: late failure"});
    const auto severe = capture.matching(LogLevel::Severe);
    ASSERT_EQ(severe.size(), 1u);
    EXPECT_EQ(severe[0].loggerName, "");
    EXPECT_EQ(severe[0].message, "StateError: late failure");
    EXPECT_EQ(severe[0].error, "StateError: late failure");
}

TEST(GuardedZone, ErrorThrownBeforeFirstSuspensionIsReported) {
    ZoneRecorder zone;
    spawnGuarded(failAtOnce());
    // No turn of the event loop is needed: the task has failed by the time spawnGuarded returns.
    EXPECT_EQ(zone.errors, std::vector<std::string>{"FormatError: early failure"});
}

TEST(GuardedZone, SuccessfulTaskReportsNothing) {
    ZoneRecorder zone;
    bool ran = false;
    spawnGuarded(succeed(&ran));
    // Gives a wrongly delayed report a turn in which to show up.
    processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(zone.errors.empty());
}

TEST(GuardedZone, ExceptionInEventHandlerDoesNotCrossTheEventLoop) {
    ZoneRecorder zone;
    bool after = false;
    QTimer::singleShot(0, [] { throw RangeError("from a timer"); });
    // The later timer proves that the loop still runs after the first callback threw.
    QTimer::singleShot(5, [&] { after = true; });
    ASSERT_TRUE(runUntil([&] { return after; }));
    EXPECT_EQ(zone.errors, std::vector<std::string>{"RangeError: from a timer"});
}

TEST(GuardedZone, FailingHandlerIsContained) {
    auto previous = GuardedZone::installHandler(
        [](std::exception_ptr, const std::string&) { throw std::runtime_error("handler broke"); });
    EXPECT_NO_THROW(GuardedZone::report(std::make_exception_ptr(StateError("x"))));
    GuardedZone::installHandler(previous);
}
