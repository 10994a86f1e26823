/*
 * Tests the router's stack of pages against a small table of routes. Each route builds a label
 * that spells out its name and argument, so shown() can tell from the text which page is on top.
 * go() starts a stack, push() adds to it and returns a task that ends when its page leaves, and
 * track() turns that task into a flag and a value a test can read without blocking. Events are
 * processed between a pop and that reading, so the waiting coroutine gets its turn.
 */
#include "view/router/router.h"

#include <any>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <QLabel>

#include "base/errors/errors.h"
#include "support/event_loop.h"
#include "view/router/back_guard.h"
#include "view/router/message_page.h"

namespace {

// A page that says which route made it and with which argument.
QWidget* labelled(const char* name, const std::any& extra) {
    QString text = QString::fromLatin1(name);
    if (const auto* value = std::any_cast<QString>(&extra)) {
        text += QStringLiteral(":") + *value;
    }
    return new QLabel(text);
}

// Gives a fixed answer and counts how often it was asked, so a test can tell a refusal from a page
// that was not consulted.
class GuardedPage final : public QLabel, public BackGuard {
public:
    explicit GuardedPage(bool allow) : QLabel(QStringLiteral("guarded")), m_allow(allow) {}
    QCoro::Task<bool> mayPop() override {
        ++asked;
        co_return m_allow;
    }
    int asked = 0;

private:
    bool m_allow;
};

std::vector<Route> routes() {
    return {
        {QStringLiteral("/"), QStringLiteral("home"),
         [](const std::any& e) { return labelled("home", e); }},
        {QStringLiteral("/settings"), QStringLiteral("settings"),
         [](const std::any& e) { return labelled("settings", e); }},
        {QStringLiteral("/add-server"), QStringLiteral("add-server"),
         [](const std::any& e) { return labelled("add", e); }},
        {QStringLiteral("/message"), QStringLiteral("message"),
         [](const std::any& e) -> QWidget* {
             if (!std::any_cast<QString>(&e)) {
                 // Thrown while the page is being built; the router has to turn it into its error
                 // page.
                 throw ArgumentError("the message route needs its message");
             }
             return labelled("message", e);
         }},
        {QStringLiteral("/refuses"), QStringLiteral("refuses"),
         [](const std::any&) { return new GuardedPage(false); }},
        {QStringLiteral("/allows"), QStringLiteral("allows"),
         [](const std::any&) { return new GuardedPage(true); }},
    };
}

// Reads the text of either kind of page. GuardedPage is a QLabel too and shows "guarded"; no page,
// or one of another type, gives an empty string.
QString shown(const Router& router) {
    const auto* page = router.currentPage();
    if (const auto* label = qobject_cast<const QLabel*>(page)) {
        return label->text();
    }
    if (const auto* message = qobject_cast<const MessagePage*>(page)) {
        return message->text();
    }
    return {};
}

struct Pushed {
    // Needed beside the result: a page popped without a value leaves `result` empty, just as it is
    // while still waiting.
    bool done = false;
    std::any result;
};

std::shared_ptr<Pushed> track(QCoro::Task<std::any> task) {
    auto pushed = std::make_shared<Pushed>();
    // The lambda captures nothing on purpose. Its closure is gone after this statement, while
    // parameters are kept in the coroutine's frame; the shared pointer keeps the record alive for
    // both sides.
    [](QCoro::Task<std::any> t, std::shared_ptr<Pushed> out) -> QCoro::Task<void> {
        out->result = co_await std::move(t);
        out->done = true;
    }(std::move(task), pushed);
    return pushed;
}

}  // namespace

// push() puts pages on top with their arguments and completes with the value they are popped
// with; the last page cannot be popped.
TEST(Router, PushAddsPagesAndCompletesWithThePopResult) {
    Router router(routes());
    router.go(QStringLiteral("/"));
    const auto settings = track(router.push(QStringLiteral("/settings")));
    const auto add = track(router.push(QStringLiteral("/add-server"), QStringLiteral("vless://x")));
    EXPECT_EQ(router.depth(), 3);
    EXPECT_EQ(router.location(), QStringLiteral("/add-server"));
    EXPECT_EQ(shown(router), QStringLiteral("add:vless://x"));

    // The value goes to the push() of the page on top; the one below is still waiting until its
    // own page is popped.
    router.pop(42);
    processEvents();
    ASSERT_TRUE(add->done);
    EXPECT_EQ(std::any_cast<int>(add->result), 42);
    EXPECT_EQ(shown(router), QStringLiteral("settings"));
    router.pop();
    processEvents();
    ASSERT_TRUE(settings->done);
    EXPECT_FALSE(settings->result.has_value());
    // Only home is left, so this pop changes nothing.
    router.pop();
    EXPECT_EQ(router.depth(), 1);
    EXPECT_EQ(shown(router), QStringLiteral("home"));
}

// go() replaces the whole stack; a page waited for is gone without a value.
TEST(Router, GoReplacesTheStack) {
    Router router(routes());
    router.go(QStringLiteral("/settings"));
    const auto pushed = track(router.push(QStringLiteral("/add-server")));
    router.go(QStringLiteral("/"));
    processEvents();
    EXPECT_EQ(router.depth(), 1);
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(shown(router), QStringLiteral("home"));
    // Replacing the stack ends the wait as well, so code waiting for the page is not left hanging;
    // it gets an empty value.
    ASSERT_TRUE(pushed->done);
    EXPECT_FALSE(pushed->result.has_value());
    EXPECT_EQ(router.count(), 1);
}

// A location outside the table, or a route without the argument its screen needs, shows the
// error page; the query part of a location does not take part in the match.
TEST(Router, UnknownLocationsShowTheErrorPage) {
    Router router(routes());
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(shown(router), QStringLiteral("Error: no routes for location: /nowhere"));
    // This route exists, but go() passes no argument, so its builder throws.
    router.go(QStringLiteral("/message"));
    EXPECT_TRUE(shown(router).startsWith(QStringLiteral("Error: ")));
    router.go(QStringLiteral("/settings?tab=2"));
    EXPECT_EQ(shown(router), QStringLiteral("settings"));
}

// The user's back action asks a guarding page first; popping from code does not.
TEST(Router, BackAsksThePageFirst) {
    Router router(routes());
    router.go(QStringLiteral("/"));
    // With a single page there is nowhere to go back to, so the answer is false.
    EXPECT_FALSE(runTask(router.back()));

    (void)router.push(QStringLiteral("/refuses"));
    // GuardedPage has no Q_OBJECT macro, so qobject_cast cannot single it out; dynamic_cast can.
    // The pointer stays good below because the refused page remains on the stack.
    auto* refusing = dynamic_cast<GuardedPage*>(router.currentPage());
    EXPECT_FALSE(runTask(router.back()));
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(router.location(), QStringLiteral("/refuses"));

    // Removes the page that has just refused, without asking it, so that "/allows" lands directly
    // on home.
    router.pop();
    (void)router.push(QStringLiteral("/allows"));
    EXPECT_TRUE(runTask(router.back()));
    EXPECT_EQ(router.location(), QStringLiteral("/"));
}
