/*
 * Exercises live queries against a test database: a write names the tables it touched, the queries
 * that read one of them run again on the next turn of the event loop, and the result or the error
 * goes to the listener. The tests step that loop by hand, so they can check what has arrived
 * before and after a turn. Whatever collects the results is declared before the subscription and
 * so is destroyed after it.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"

namespace {

// Counts the results of one live query over the status rows.
struct Recorder {
    std::vector<std::int64_t> results;
    std::vector<std::string> errors;

    // The callbacks hold this, so the recorder must stay in place and outlive the subscription.
    // The query counts vpn_statuses whatever is passed in; tables only decides which changes run
    // it again.
    Subscription listen(Database& db, std::vector<std::string> tables = {"vpn_statuses"}) {
        return db
            .liveQuery<std::int64_t>(
                std::move(tables),
                [&db] { return selectInt(db, "SELECT count(*) FROM vpn_statuses"); })
            .listen([this](const std::int64_t& n) { results.push_back(n); },
                    [this](std::exception_ptr e) { errors.push_back(describeError(e)); });
    }
};

void addStatus(Database& db, const std::string& id) {
    // The last argument reports the table as changed, which is what makes a listening query run
    // again.
    db.execute("INSERT INTO vpn_statuses (id, update_date) VALUES (?, 1)", {id}, {"vpn_statuses"});
}

}  // namespace

TEST(LiveQuery, FirstResultComesOnTheNextTurn) {
    TestDatabase t;
    Recorder r;
    auto subscription = r.listen(t.db());
    EXPECT_TRUE(r.results.empty());
    processEvents();
    EXPECT_EQ(r.results, std::vector<std::int64_t>{0});
    runFor(20ms);
    EXPECT_EQ(r.results.size(), 1u) << "nothing changed, nothing more arrives";
}

TEST(LiveQuery, OneResultPerCommitAndPerTurn) {
    TestDatabase t;
    Recorder r;
    auto subscription = r.listen(t.db());
    processEvents();

    // Several writes in one transaction: one result after the commit.
    t->transaction([&] {
        addStatus(t.db(), "a");
        addStatus(t.db(), "b");
        // The end of the inner level must not bring a result of its own: the single 3 counts a, b
        // and c together.
        t->transaction([&] { addStatus(t.db(), "c"); });
    });
    EXPECT_EQ(r.results.size(), 1u) << "results arrive on the next turn, not inside the write";
    processEvents();
    EXPECT_EQ(r.results, (std::vector<std::int64_t>{0, 3}));

    // Two commits in one turn are one change.
    addStatus(t.db(), "d");
    addStatus(t.db(), "e");
    processEvents();
    EXPECT_EQ(r.results, (std::vector<std::int64_t>{0, 3, 5}));

    // A write to a table the query does not read changes nothing for it.
    t->execute("DELETE FROM domains", {}, {"domains"});
    processEvents();
    EXPECT_EQ(r.results.size(), 3u);
}

TEST(LiveQuery, NothingAfterARollback) {
    TestDatabase t;
    Recorder r;
    auto subscription = r.listen(t.db());
    processEvents();

    EXPECT_THROW(t->transaction([&] {
        // The throw comes after the insert, so there is a written row to undo, and its change must
        // not be announced either.
        addStatus(t.db(), "a");
        throw StateError("give up");
    }),
                 StateError);
    processEvents();
    EXPECT_EQ(r.results, std::vector<std::int64_t>{0});
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"), 0);

    // An inner level that rolls back takes only its own writes with it.
    t->transaction([&] {
        addStatus(t.db(), "b");
        // The catch sits inside the outer level, so the outer transaction ends normally and
        // commits b: the count goes from 0 to 1, not to 2.
        try {
            t->transaction([&] {
                addStatus(t.db(), "c");
                throw StateError("inner");
            });
        } catch (const StateError&) {
        }
    });
    processEvents();
    EXPECT_EQ(r.results, (std::vector<std::int64_t>{0, 1}));
}

TEST(LiveQuery, NothingAfterTheSubscriptionEnds) {
    TestDatabase t;
    Recorder early;
    early.listen(t.db()).cancel();  // ended before its first result
    Recorder late;
    auto subscription = late.listen(t.db());
    processEvents();
    subscription.cancel();
    addStatus(t.db(), "a");
    processEvents();
    EXPECT_TRUE(early.results.empty());
    EXPECT_EQ(late.results, std::vector<std::int64_t>{0});
}

TEST(LiveQuery, FailedRunIsAnErrorEventAndLaterRunsGoOn) {
    TestDatabase t;
    bool failing = true;
    std::vector<std::string> seen;
    auto subscription =
        t->liveQuery<std::int64_t>({"vpn_statuses"},
                                   [&] {
                                       if (failing) {
                                           throw DatabaseError("locked", 5);
                                       }
                                       return std::int64_t{7};
                                   })
            .listen([&](const std::int64_t& n) { seen.push_back(std::to_string(n)); },
                    [&](std::exception_ptr e) { seen.push_back(describeError(e)); });
    processEvents();
    failing = false;
    // The failed run must leave the listener in place: this change runs the query again, and 7
    // follows the error text.
    addStatus(t.db(), "a");
    processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"DatabaseError: locked", "7"}));
}

TEST(LiveQuery, FeedsANotifierAndMapsResults) {
    TestDatabase t;
    AsyncValueNotifier<std::string> notifier;
    auto query = t->liveQuery<std::int64_t>(
        {"vpn_statuses"}, [&] { return selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"); });
    auto subscription =
        query.map([](std::int64_t n) { return std::to_string(n) + " rows"; }).feed(notifier);
    EXPECT_TRUE(notifier.state().isLoading());
    processEvents();
    EXPECT_EQ(notifier.state().value(), "0 rows");
    addStatus(t.db(), "a");
    processEvents();
    EXPECT_EQ(notifier.state().value(), "1 rows");
    // fetch() is called on the unmapped query, so it gives the number 1, and it does so without a
    // turn of the loop.
    EXPECT_EQ(query.fetch(), 1);
}

TEST(LiveQuery, DropRunsEveryQueryAgain) {
    TestDatabase t;
    addStatus(t.db(), "a");
    Recorder r;
    auto subscription = r.listen(t.db());
    processEvents();
    // The row goes with the drop, so the count falls from 1 to 0 although no write here names
    // vpn_statuses.
    t->drop();
    processEvents();
    EXPECT_EQ(r.results, (std::vector<std::int64_t>{1, 0}));
}
