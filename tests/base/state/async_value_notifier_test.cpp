#include "base/state/async_value_notifier.h"

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

QCoro::Task<int> valueAfter(TestClock& clock, std::chrono::milliseconds d, int value) {
    co_await clock.sleepFor(d);
    co_return value;
}

QCoro::Task<int> failAfter(TestClock& clock, std::chrono::milliseconds d) {
    co_await clock.sleepFor(d);
    throw FormatError("bad body");
}

}  // namespace

TEST(AsyncValueNotifier, StartsLoadingThenShowsValueOrError) {
    TestClock clock;
    AsyncValueNotifier<int> notifier;
    EXPECT_TRUE(notifier.state().isLoading());
    notifier.load(valueAfter(clock, 1s, 42));
    clock.advance(1s);
    ASSERT_TRUE(notifier.state().hasValue());
    EXPECT_EQ(notifier.state().value(), 42);

    notifier.load(failAfter(clock, 1s));
    clock.advance(1s);
    ASSERT_TRUE(notifier.state().hasError());
    EXPECT_EQ(notifier.state().errorText(), "FormatError: bad body");
    EXPECT_THROW(notifier.state().value(), StateError);
}

TEST(AsyncValueNotifier, OvertakenLoadIsDropped) {
    TestClock clock;
    AsyncValueNotifier<int> notifier;
    notifier.load(valueAfter(clock, 2s, 1));
    notifier.load(valueAfter(clock, 1s, 2));
    clock.advance(2s);
    EXPECT_EQ(notifier.state().value(), 2);

    notifier.load(valueAfter(clock, 1s, 3));
    notifier.setData(4);  // a stream feed overtakes the running load
    clock.advance(1s);
    EXPECT_EQ(notifier.state().value(), 4);
}

TEST(AsyncValueNotifier, NothingIsDeliveredAfterTheNotifierIsGone) {
    TestClock clock;
    {
        AsyncValueNotifier<int> notifier;
        notifier.load(valueAfter(clock, 1s, 1));
    }
    clock.advance(1s);  // must not touch the destroyed notifier
    SUCCEED();
}
