#include <functional>

#include <gtest/gtest.h>

#include <QUuid>

#include "base/errors/errors.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"
#include "support/full_disk.h"

namespace {

using DatabaseSchema::vpns;

std::string repeated(std::string_view unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// A server row; `replaced` gives columns other values, and std::nullopt leaves a column out.
using Values = std::vector<std::pair<std::string, std::optional<SqlValue>>>;

ColumnMap server(std::string id, std::string ip, const Values& replaced = {}) {
    Values values = {
        {"id", std::move(id)}, {"ip", std::move(ip)}, {"port", std::int64_t{443}},
        {"country", "de"},     {"config", "{}"},      {"create_date", std::int64_t{1'700'000'000}}};
    for (const auto& [column, value] : replaced) {
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& v) { return v.first == column; });
        if (it == values.end()) {
            values.emplace_back(column, value);
        } else {
            it->second = value;
        }
    }
    ColumnMap map;
    for (const auto& [column, value] : values) {
        if (value) {
            addValue(map, column, *value);
        }
    }
    return map;
}

}  // namespace

TEST(RowWrites, LimitsCountUtf16UnitsAndRefusedWritesChangeNothing) {
    struct Case {
        std::string column;
        std::string text;
        bool stored;
    };
    const Case cases[] = {
        {"ip", repeated("a", 255), true},
        {"ip", repeated("a", 256), false},
        {"country", "abcd", true},
        {"country", "abcde", false},
        {"city", repeated("ü", 60), true},
        {"city", repeated("ü", 61), false},
        {"city", repeated("😀", 30), true},
        {"city", repeated("😀", 31), false},
        {"remark", repeated("a", 5000), true},  // no limit
        {"country", "", true},                  // no lower limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " of " + std::to_string(c.text.size()) + " bytes");
        TestDatabase t;
        const auto values = server("s1", "10.0.0.1", {{c.column, c.text}});
        if (c.stored) {
            t->upsert(vpns(), values);
            EXPECT_EQ(selectAll(t.db(), "SELECT " + c.column + " FROM vpns")[0][0], c.text);
        } else {
            EXPECT_THROW(t->upsert(vpns(), values), ArgumentError);
            EXPECT_THROW(t->insertAll(vpns(), {server("s0", "10.0.0.0"), values}), ArgumentError);
            EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 0);
        }
    }
}

TEST(RowWrites, InvalidWriteNamesEveryFailedColumn) {
    TestDatabase t;
    auto values = row({{"ip", nullptr}, {"country", "abcdef"}, {"no_such", std::int64_t{1}}});
    try {
        t->upsert(vpns(), values);
        FAIL() << "written";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(),
                     "invalid data for table vpns: ip: must not be NULL; country: longer than 4 "
                     "characters; no_such: no such column; port: required; config: required");
    }
}

TEST(RowWrites, InsertFillsTheDefaults) {
    TestDatabase t;
    const auto values =
        server("", "10.0.0.1", {{"id", std::nullopt}, {"create_date", std::nullopt}});
    t->insertAll(vpns(), {values});
    const auto stored =
        selectAll(t.db(), "SELECT id, update_date, create_date, public, url, protocol FROM vpns");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(QUuid::fromString(QString::fromStdString(stored[0][0])).version() == QUuid::Random);
    EXPECT_EQ(stored[0][0].size(), 36u);
    EXPECT_EQ(stored[0][1], std::to_string(t->nowMillis()));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(std::stoll(stored[0][2]), now, 5) << "SQL default, in seconds";
    EXPECT_EQ((std::vector<std::string>(stored[0].begin() + 3, stored[0].end())),
              (std::vector<std::string>{"1", "", "none"}));
}

TEST(RowWrites, AFullDiskIsNoUniqueKeyClash) {
    FullDisk disk(8192);
    if (!disk.isTmpfs()) {
        GTEST_SKIP() << "only a real full disk makes the database report one";
    }
    TestDatabase t(disk.path());
    t->upsert(vpns(), server("s1", "10.0.0.1"));
    disk.fill();
    const auto failure = [&](const std::function<void()>& write) -> std::exception_ptr {
        try {
            write();
        } catch (const DatabaseError&) {
            return std::current_exception();
        }
        return nullptr;
    };
    for (const auto& error :
         {failure([&] { t->upsert(vpns(), server("s2", "10.0.0.2")); }), failure([&] {
              t->insertAll(vpns(), {server("s3", "10.0.0.3"), server("s4", "10.0.0.4")});
          })}) {
        ASSERT_TRUE(error);
        EXPECT_TRUE(isDiskFull(error)) << describeError(error);
    }
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns"),
              (std::vector<std::vector<std::string>>{{"s1"}}));
}

TEST(RowWrites, UpsertUpdatesOnlyTheGivenColumnsAndFailsOnAnotherKey) {
    TestDatabase t;
    t->upsert(vpns(), server("s1", "10.0.0.1", {{"remark", "first"}}));
    t->upsert(vpns(), server("s2", "10.0.0.2"));

    // The same id: updated in place, the remark that the row leaves out is kept.
    auto moved = server("s1", "10.0.0.9");
    const auto rowid = t->upsert(vpns(), moved);
    EXPECT_EQ(
        selectAll(t.db(), "SELECT rowid, ip, remark FROM vpns WHERE id = 's1'"),
        (std::vector<std::vector<std::string>>{{std::to_string(rowid), "10.0.0.9", "first"}}));

    // Another id with the same address, port and protocol: the unique key refuses it.
    try {
        t->upsert(vpns(), server("s3", "10.0.0.2"));
        FAIL() << "written";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.isUniqueConstraint()) << error.what();
        EXPECT_FALSE(error.isDiskFull());
        EXPECT_FALSE(isDiskFull(error));
    }
    // An update onto another row's key fails the same way.
    EXPECT_THROW(t->upsert(vpns(), server("s1", "10.0.0.2")), DatabaseError);
    EXPECT_THROW(t->upsertAll(vpns(), {server("s4", "10.0.0.4"), server("s5", "10.0.0.2")}),
                 DatabaseError);

    // insertAll replaces the colliding row instead: the old id is gone.
    t->insertAll(vpns(), {server("s4", "10.0.0.4"), server("s5", "10.0.0.2")});
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"s1"}, {"s4"}, {"s5"}}));
}

// The keeping insert leaves out a row that collides with a stored one on the unique key or the
// id, and the stored row stays exactly as it was; on the UI thread and off it the same. Any other
// broken rule still fails the whole batch.
TEST(RowWrites, KeepingInsertLeavesTheStoredRowAsItWas) {
    const auto stored = [](TestDatabase& t) {
        t->upsert(vpns(), server("mine", "10.0.0.1", {{"remark", "my own"}, {"owner", "me"}}));
        t->upsert(vpns(), server("other", "10.0.0.2"));
    };
    const auto rows = [] {
        return std::vector<ColumnMap>{
            server("n1", "10.0.0.1", {{"remark", "theirs"}}),  // the key of "mine"
            server("n2", "10.0.0.3"),
            server("other", "10.0.0.4"),  // the id of "other"
            server("n3", "10.0.0.3", {{"remark", "twice in the batch"}}),
            server("n4", "10.0.0.1", {{"protocol", "vmess"}}),  // another protocol: new
        };
    };
    const std::vector<std::vector<std::string>> after = {
        {"mine", "10.0.0.1", "none", "my own", "me"},
        {"n2", "10.0.0.3", "none", "", ""},
        {"n4", "10.0.0.1", "vmess", "", ""},
        {"other", "10.0.0.2", "none", "", ""}};
    const std::string read =
        "SELECT id, ip, protocol, ifnull(remark, ''), ifnull(owner, '') FROM vpns ORDER BY id";
    const std::vector<std::size_t> leftOut = {0, 2, 3};
    {
        SCOPED_TRACE("on the UI thread");
        TestDatabase t;
        stored(t);
        auto batch = rows();
        EXPECT_EQ(t->insertAllNew(vpns(), batch.size(), [&](std::size_t i) { return batch[i]; }),
                  leftOut);
        EXPECT_EQ(selectAll(t.db(), read), after);
    }
    {
        SCOPED_TRACE("off the UI thread");
        TestDatabase t;
        stored(t);
        auto batch = std::make_shared<std::vector<ColumnMap>>(rows());
        const auto outcome = runTask(
            t->writeOffThread({{.table = &vpns(),
                                .count = 1,
                                .row = [](std::size_t) { return server("n5", "10.0.0.5"); }},
                               {.table = &vpns(),
                                .count = batch->size(),
                                .row = [batch](std::size_t i) { return (*batch)[i]; },
                                .keepStored = true}}));
        EXPECT_EQ(outcome, (std::vector<std::vector<std::size_t>>{{}, leftOut}));
        auto expected = after;
        expected.insert(expected.begin() + 3, {"n5", "10.0.0.5", "none", "", ""});
        EXPECT_EQ(selectAll(t.db(), read), expected);
    }
    {
        SCOPED_TRACE("a broken CHECK is no collision");
        TestDatabase t;
        stored(t);
        const auto broken = server("n6", "10.0.0.6", {{"public", std::int64_t{2}}});
        EXPECT_THROW(t->insertAllNew(vpns(), 1, [&](std::size_t) { return broken; }),
                     DatabaseError);
        EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 2);
    }
}

TEST(RowWrites, BatchIsAllOrNothing) {
    TestDatabase t;
    t->upsert(vpns(), server("s1", "10.0.0.1"));
    // The third row breaks the CHECK of "public" inside SQLite, after two rows were written.
    EXPECT_THROW(t->insertAll(vpns(), {server("s2", "10.0.0.2"), server("s3", "10.0.0.3"),
                                       server("s4", "10.0.0.4", {{"public", std::int64_t{2}}})}),
                 DatabaseError);
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns"),
              (std::vector<std::vector<std::string>>{{"s1"}}));
}

// A batch inside an open transaction joins it instead of nesting a level: when it fails
// part-way, the level it ran in cannot keep the rows written so far, even when the failure is
// caught inside that level; an enclosing level that catches it goes on.
TEST(RowWrites, BatchInAnOpenTransactionIsAllOrNothingWithIt) {
    const std::vector<ColumnMap> breaking = {
        server("s2", "10.0.0.2"), server("s3", "10.0.0.3"),
        server("s4", "10.0.0.4", {{"public", std::int64_t{2}}})};
    TestDatabase t;
    EXPECT_THROW(t->transaction([&] {
        t->upsert(vpns(), server("s1", "10.0.0.1"));
        try {
            t->insertAll(vpns(), breaking);
        } catch (const DatabaseError&) {
        }
    }),
                 StateError);
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 0);

    t->transaction([&] {
        t->upsert(vpns(), server("s1", "10.0.0.1"));
        EXPECT_THROW(t->transaction([&] { t->insertAll(vpns(), breaking); }), DatabaseError);
        t->insertAll(vpns(), {server("s5", "10.0.0.5")});
    });
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"s1"}, {"s5"}}));
}

// A batch written on a worker thread's own connection is all or nothing too, fails with the
// error the worker met, and is announced to the live queries once it is committed; the UI
// thread's connection reads on meanwhile.
TEST(RowWrites, BatchOffTheUiThreadIsAllOrNothingAndAnnounced) {
    TestDatabase t;
    t->upsert(vpns(), server("s1", "10.0.0.1"));
    std::vector<std::int64_t> seen;
    const auto listening =
        t->liveQuery<std::int64_t>({"vpns"}, [&] {
             return selectInt(t.db(), "SELECT count(*) FROM vpns");
         }).listen([&](const std::int64_t& n) { seen.push_back(n); }, [](std::exception_ptr) {});
    processEvents();
    const auto rows = [](bool broken) {
        return std::vector<Database::OffThreadRows>{
            {.table = &vpns(), .count = 3, .row = [broken](std::size_t i) {
                 const std::string n = std::to_string(i + 2);
                 return server("s" + n, "10.0.0." + n,
                               {{"public", std::int64_t{broken && i == 2 ? 2 : 0}}});
             }}};
    };
    EXPECT_THROW(runTask(t->writeOffThread(rows(true))), DatabaseError);
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 1);

    runTask(t->writeOffThread(rows(false)));
    processEvents();
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 4);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 4}));

    EXPECT_THROW(t->transaction([&] { runTask(t->writeOffThread(rows(false))); }), StateError);
}

// A batch's connection opened ahead writes into the file the batch is written to: the one open,
// or after a drop in between the new one (the connection opened ahead goes with the old file).
TEST(RowWrites, ABatchConnectionOpenedAheadWritesIntoTheFileOfTheWrite) {
    TestDatabase t;
    t->upsert(vpns(), server("s1", "10.0.0.1"));
    const auto one = [](const std::string& n) {
        return std::vector<Database::OffThreadRows>{
            {.table = &vpns(), .count = 1, .row = [n](std::size_t) {
                 return server("s" + n, "10.0.0." + n);
             }}};
    };
    t->openFurtherAhead();
    t->openFurtherAhead();
    runTask(t->writeOffThread(one("2")));
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"s1"}, {"s2"}}));

    t->openFurtherAhead();
    t->drop();
    runTask(t->writeOffThread(one("3")));
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"s3"}}));
}

TEST(RowWrites, KeyInParametersCannotChangeTheStatement) {
    // A key with quotes is handed to the cipher as it is: it opens its own file again.
    const std::string key = "it's a key'; DROP TABLE vpns; --";
    TestDatabase t(key);
    t->upsert(vpns(), server("s1", "10.0.0.1"));
    auto next = t.reopen(key);
    EXPECT_EQ(selectInt(*next, "SELECT count(*) FROM vpns"), 1);
}
