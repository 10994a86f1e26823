// What the compiler does with the temporaries of a statement that awaits, in each form the sources
// write. GCC 12 destroys an aggregate made in such a statement twice (a QPointer in it then frees
// its shared count early); every other form here destroys each temporary once.
// tests/layers/awaiting_statements_test.cpp keeps the sources free of the first form.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <set>
#include <string>

#include <qcoro/qcorotask.h>

#include "support/event_loop.h"

namespace {

// Every life of a `Counted`: a second end of one object is counted, not undefined (it holds
// nothing to free), so the test reads it even under the sanitizers.
struct Ledger {
    std::set<const void*> living;
    int made = 0;
    int endedTwice = 0;
};
Ledger ledger;

class Counted {
public:
    Counted() { begin(); }
    Counted(const Counted&) { begin(); }
    Counted(Counted&&) noexcept { begin(); }
    Counted& operator=(const Counted&) = default;
    ~Counted() {
        if (ledger.living.erase(this) == 0) {
            ++ledger.endedTwice;
        }
    }

private:
    void begin() {
        ledger.living.insert(this);
        ++ledger.made;
    }
};

// Resumes on a later turn of the event loop, so the temporaries live across a real suspension.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QTimer::singleShot(0, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<bool> yesLater(Counted) {
    co_await NextTurn{};
    co_return true;
}

// The shape of `qCoro(socket)`: a wrapper with a constructor whose member returns a task.
class Wrapper {
public:
    explicit Wrapper(int) {}
    QCoro::Task<bool> open(Counted argument) { return yesLater(std::move(argument)); }

private:
    Counted m_held;
};

// The shape of `qCoro(object, &Class::signal, timeout)`: an awaitable returned by value.
class SignalAwaitable {
public:
    SignalAwaitable() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QTimer::singleShot(0, [h] { h.resume(); });
    }
    std::optional<int> await_resume() const noexcept { return 1; }

private:
    Counted m_held;
};

// An aggregate: no constructor of its own, a member with a destructor.
struct Options {
    Counted held;
    int timeout = 0;
};

struct AggregateAwaiter {
    Counted held;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QTimer::singleShot(0, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<bool> withOptions(Options) {
    co_await NextTurn{};
    co_return true;
}

struct Case {
    std::string form;
    QCoro::Task<bool> (*run)();
};

// The forms the sources use (the wrapper's member task, the awaitable by value, an await negated
// inside an if, a moved task) and the named aggregate that replaces the temporary one.
const Case onceForms[] = {
    {"co_await Wrapper(1).open(Counted())",
     []() -> QCoro::Task<bool> { co_return co_await Wrapper(1).open(Counted()); }},
    {"co_await SignalAwaitable()",
     []() -> QCoro::Task<bool> { co_return (co_await SignalAwaitable()).has_value(); }},
    {"if (!co_await yesLater(Counted()))",
     []() -> QCoro::Task<bool> {
         if (!co_await yesLater(Counted())) {
             co_return false;
         }
         co_return true;
     }},
    {"if (!co_await std::move(task))",
     []() -> QCoro::Task<bool> {
         QCoro::Task<bool> task = yesLater(Counted());
         if (!co_await std::move(task)) {
             co_return false;
         }
         co_return true;
     }},
    {"a QPointer made for the call",
     []() -> QCoro::Task<bool> {
         QObject object;
         const auto alive = [](QPointer<QObject> p, Counted) -> QCoro::Task<bool> {
             co_await NextTurn{};
             co_return !p.isNull();
         };
         co_return co_await alive(QPointer<QObject>(&object), Counted());
     }},
    {"a named aggregate",
     []() -> QCoro::Task<bool> {
         const Options options{.timeout = 5};
         AggregateAwaiter awaiter;
         co_await awaiter;
         co_return co_await withOptions(options);
     }},
};

// Aggregates made inside the awaiting statement: the awaiter itself, an argument.
const Case aggregateForms[] = {
    {"co_await AggregateAwaiter{}",
     []() -> QCoro::Task<bool> {
         co_await AggregateAwaiter{};
         co_return true;
     }},
    {"co_await withOptions(Options{.timeout = 5})",
     []() -> QCoro::Task<bool> { co_return co_await withOptions(Options{.timeout = 5}); }},
};

void runCase(const Case& c) {
    ledger = {};
    EXPECT_TRUE(runTask(c.run())) << c.form;
    EXPECT_GT(ledger.made, 0) << c.form;
}

}  // namespace

TEST(CoroutineTemporaries, EachFormTheSourcesUseDestroysItsTemporariesOnce) {
    for (const Case& c : onceForms) {
        runCase(c);
        EXPECT_EQ(ledger.endedTwice, 0) << c.form;
        EXPECT_TRUE(ledger.living.empty()) << c.form;
    }
}

TEST(CoroutineTemporaries, AnAggregateMadeInAnAwaitingStatementEndsTwiceOnGcc12) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
    for (const Case& c : aggregateForms) {
        runCase(c);
        EXPECT_GT(ledger.endedTwice, 0) << c.form << ": the rule against it may go";
    }
#else
    GTEST_SKIP() << "measured on GCC 12 only";
#endif
}
