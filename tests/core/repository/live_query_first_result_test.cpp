/*
 * Checks that firstResult() suspends its caller until the query has run on a later turn of the
 * event loop, that it stops listening after one result, and that an exception from the query comes
 * out of the await.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "base/errors/errors.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/repository/database/table_change_tracker.h"
#include "support/event_loop.h"

namespace {

TEST(LiveQueryFirstResultTest, WaitsForALaterTurnAndThenStopsListening) {
    TableChangeTracker tracker;
    int value = 1;
    int runs = 0;
    LiveQuery<int> query(tracker, {"routing_rules"}, [&] {
        ++runs;
        return value;
    });
    std::optional<int> result;
    auto wait = [&]() -> QCoro::Task<void> { result = co_await firstResult(query); };
    auto task = wait();
    // What happens before the next turn is what the query sees.
    value = 2;
    EXPECT_FALSE(result);
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, 2);
    // A listener left behind would run the query again on this change and take runs to 2.
    tracker.markChanged({"routing_rules"});
    processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(LiveQueryFirstResultTest, AFailedRunIsThrown) {
    TableChangeTracker tracker;
    LiveQuery<int> query(tracker, {"geo_dats"},
                         []() -> int { throw DatabaseError("no such table", 1); });
    EXPECT_THROW(runTask(firstResult(query)), DatabaseError);
}

}  // namespace
