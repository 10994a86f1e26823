/*
 * Checks sleeping on two clocks: the system one, which waits in real time, and a test clock moved
 * by advance(). A sleep can be tied to a QPointer or to a LifeToken's watch, and its result tells
 * whether that context was still there at the end. Sleepers on the test clock are started before
 * time moves, and what they did is read as soon as advance() returns.
 */
#include "base/async/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/spawn_guarded.h"
#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

QCoro::Task<void> sleepThenLog(Clock& clock, std::chrono::milliseconds d,
                               std::vector<std::string>& log, std::string name) {
    co_await clock.sleepFor(d);
    log.push_back(name);
}

QCoro::Task<void> tickEverySecond(Clock& clock, int& ticks) {
    for (int i = 0; i < 100; ++i) {
        co_await clock.sleepFor(1s);
        ++ticks;
    }
}

}  // namespace

TEST(SystemClock, SleepReportsWhetherContextStillLives) {
    auto* context = new QObject;
    // The sleep is created while the object lives and awaited after its deletion, so the end is
    // what counts, not the start.
    auto outlived = Clock::system().sleepFor(5ms, QPointer<QObject>(context));
    delete context;
    EXPECT_FALSE(runTask(std::move(outlived)));

    QObject alive;
    EXPECT_TRUE(runTask(Clock::system().sleepFor(1ms, QPointer<QObject>(&alive))));
    // Without a context there is nothing to lose, so the result is true.
    EXPECT_TRUE(runTask(Clock::system().sleepFor(0ms)));
}

TEST(SystemClock, TokenVariantSeesExpiry) {
    auto token = std::make_unique<LifeToken>();
    auto task = Clock::system().sleepFor(2ms, token->watch());
    token.reset();
    EXPECT_FALSE(runTask(std::move(task)));
}

TEST(TestClock, AdvanceWakesSleepersInTimeOrderWithoutWaiting) {
    TestClock clock;
    const auto start = clock.now();
    std::vector<std::string> log;
    spawnGuarded(sleepThenLog(clock, std::chrono::hours(24 * 7), log, "week"));
    spawnGuarded(sleepThenLog(clock, 2s, log, "two"));
    spawnGuarded(sleepThenLog(clock, 1s, log, "one"));
    // One millisecond short of the second sleeper: 1000 is passed, 2000 is not.
    clock.advance(1999ms);
    EXPECT_EQ(log, std::vector<std::string>{"one"});
    clock.advance(1ms);
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
    // The clock stands at 2 s, so the week's sleeper is due 2 s before this step ends.
    clock.advance(std::chrono::hours(24 * 7));
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "week"}));
    EXPECT_EQ(clock.now() - start, std::chrono::hours(24 * 7) + 2s);
}

TEST(TestClock, SleeperThatSleepsAgainWakesWithinTheSameStep) {
    TestClock clock;
    int ticks = 0;
    spawnGuarded(tickEverySecond(clock, ticks));
    // Each new sleep must count from the moment of the wake-up (1 s, 2 s, up to 10 s). Counted
    // from the end of the step, the second would be due at 20 s and ticks would stay at 1.
    clock.advance(10s);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(clock.nowMilliseconds() % 1000, 0);
    // The rest of its hundred ticks, so that the sleeper ends with the test.
    clock.advance(90s);
    EXPECT_EQ(ticks, 100);
}

TEST(TestClock, DestroyedContextIsReported) {
    TestClock clock;
    auto* context = new QObject;
    auto task = clock.sleepFor(1s, QPointer<QObject>(context));
    delete context;
    clock.advance(1s);
    EXPECT_FALSE(runTask(std::move(task)));
}
