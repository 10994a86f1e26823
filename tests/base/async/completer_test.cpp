#include "base/async/completer.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/event_loop.h"

namespace {

template <class T>
struct Awaited {
    bool done = false;
    T value{};
};

template <class T>
std::shared_ptr<Awaited<T>> await(const Completer<T>& completer) {
    auto awaited = std::make_shared<Awaited<T>>();
    [](QCoro::Task<T> task, std::shared_ptr<Awaited<T>> out) -> QCoro::Task<void> {
        out->value = co_await std::move(task);
        out->done = true;
    }(completer.future(), awaited);
    return awaited;
}

}  // namespace

// The waiter runs on the next turn of the event loop, never inside complete(), and only the first
// completion counts.
TEST(Completer, ResumesTheWaiterOnTheNextTurnWithTheFirstValue) {
    Completer<std::optional<int>> completer;
    const auto awaited = await(completer);
    completer.complete(7);
    completer.complete(8);
    EXPECT_FALSE(awaited->done);
    EXPECT_TRUE(completer.isCompleted());
    processEvents();
    ASSERT_TRUE(awaited->done);
    EXPECT_EQ(awaited->value, 7);
}

TEST(Completer, AValueThatCameBeforeTheWaiterIsGivenAtOnce) {
    Completer<std::string> completer;
    completer.complete("ready");
    const auto awaited = await(completer);
    EXPECT_TRUE(awaited->done);
    EXPECT_EQ(awaited->value, "ready");
}

// An abandoned result (a dialog whose window went) is no result, not a waiter left hanging.
TEST(Completer, DestroyedBeforeCompletionGivesTheEmptyValue) {
    auto completer = std::make_unique<Completer<std::any>>();
    const auto awaited = await(*completer);
    completer.reset();
    processEvents();
    ASSERT_TRUE(awaited->done);
    EXPECT_FALSE(awaited->value.has_value());
}
