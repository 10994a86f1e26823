/*
 * Runs AuthNotifier over a real AuthRepository and a local fake HTTP server, with preferences in a
 * temporary folder. A test sets the server's reply first, then calls the notifier, and compares
 * three places: the requests the server recorded, the notifier's state and the stored session.
 * Login, sign-up and profile updates are tasks that runTask drives to their end.
 * restoreSessionSoon hands back nothing to wait for, so its tests turn the event loop with
 * runUntil or runUntilSpawnedTasksEnd before they look at the outcome.
 */
#include "feature/auth/auth_notifier.h"

#include <memory>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

namespace {

using Reply = FakeHttpServer::Reply;

// Its values differ from those of storeSession ("acc-1" against "stored-acc", "neo" against
// "old"), so a test can tell which of the two sessions is in use.
const QByteArray sessionReply =
    R"({"access_token":"acc-1","refresh_token":"ref-1","user":{"email":"u@x.io",)"
    R"("user_metadata":{"username":"neo","country":"ir","avatar_url":"https://p/a.png"}}})";

// GoogleTest builds a new fixture for each test, so the folder, the preferences and the server's
// request count start afresh there, but are shared by the turns of a loop inside one test.
class AuthNotifierTest : public ::testing::Test {
protected:
    // The body runs after the member initializers, so the folder and the data protection it needs
    // already exist.
    AuthNotifierTest() { reopenPreferences(); }

    void reopenPreferences() {
        m_store = SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path()));
        m_preferences = std::make_shared<SharedPreferencesRepository>(m_store, m_protection);
    }

    // An empty base means the fake server under "/auth/", which is why replies are registered for
    // paths such as "/auth/token". Notifiers made in one test share m_preferences, so a later one
    // finds what an earlier one left stored.
    std::shared_ptr<AuthNotifier> makeNotifier(std::string base = {}) {
        auto repository = std::make_shared<AuthRepository>(
            base.empty() ? m_server.baseUrl().toStdString() + "/auth/" : std::move(base));
        return std::make_shared<AuthNotifier>(std::move(repository), m_preferences);
    }

    // Has to run before restoreSessionSoon, which works from this stored session. An empty refresh
    // token is stored as a present, empty value, not as a missing one; the restore test below
    // relies on that.
    void storeSession(std::string refreshToken) {
        m_preferences->setAuthSession({.email = "u@x.io",
                                       .accessToken = "stored-acc",
                                       .refreshToken = std::move(refreshToken),
                                       .username = "old",
                                       .country = "de"});
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the store
    // whose file lies in it.
    QTemporaryDir m_folder;
    std::shared_ptr<FakeDataProtection> m_protection = std::make_shared<FakeDataProtection>();
    std::shared_ptr<SharedPreferences> m_store;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    FakeHttpServer m_server;
};

TEST_F(AuthNotifierTest, RequestsHaveTheirMethodPathQueryHeadersAndBodies) {
    m_server.setReply(QStringLiteral("/auth/token"), Reply::json(200, sessionReply));
    m_server.setReply(QStringLiteral("/auth/signup"), Reply::json(200, sessionReply));
    m_server.setReply(QStringLiteral("/auth/user"),
                      Reply::json(200, R"({"email":"u@x.io","data":{"username":"trin"}})"));
    const auto notifier = makeNotifier();
    runTask(notifier->login("u@x.io", "secret1"));
    // Has to follow the login: the "acc-1" of that reply is the bearer token expected on this PUT.
    runTask(notifier->updateProfile("fr", "trin"));
    runTask(notifier->signUp("ir", "n@x.io", "pass12"));

    const auto requests = m_server.requests();
    // An ASSERT, because the lines below index three requests and would read past the end of a
    // shorter list.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, QStringLiteral("/auth/token"));
    EXPECT_EQ(requests[0].rawQuery, QStringLiteral("grant_type=password"));
    EXPECT_EQ(requests[0].header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].body, R"({"email":"u@x.io","password":"secret1"})");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].path, QStringLiteral("/auth/user"));
    EXPECT_EQ(requests[1].header("authorization"), QByteArray("Bearer acc-1"));
    // Bodies are compared as exact text, so the order of keys counts: username comes before
    // country, although updateProfile takes the country first.
    EXPECT_EQ(requests[1].body, R"({"data":{"username":"trin","country":"fr"}})");
    EXPECT_EQ(requests[2].path, QStringLiteral("/auth/signup"));
    EXPECT_EQ(requests[2].body,
              R"({"email":"n@x.io","password":"pass12","data":{"country":"ir"}})");
}

// 307 and 308 tell a client to repeat the same method and body at the new address, so following
// one would hand the password to the other server.
TEST_F(AuthNotifierTest, APasswordFollowsNoRedirectToAnotherOrigin) {
    FakeHttpServer elsewhere;
    // A full session is served here on purpose: a followed redirect would end in a successful
    // login and fail the status checks too.
    elsewhere.setDefaultReply(Reply::json(200, sessionReply));
    const auto redirect = [](int status, const QString& location) {
        Reply reply = Reply::text(status, {});
        reply.headers = {{"Location", location.toUtf8()}};
        return reply;
    };
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"307 to another port", redirect(307, elsewhere.url(QStringLiteral("/auth/token")))},
        {"308 to another port", redirect(308, elsewhere.url(QStringLiteral("/auth/token")))},
        {"307 to another loopback name",
         redirect(307, QStringLiteral("http://localhost:%1/auth/token").arg(elsewhere.port()))},
    };
    const auto notifier = makeNotifier();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setReply(QStringLiteral("/auth/token"), c.reply);
        m_server.setReply(QStringLiteral("/auth/signup"), c.reply);
        runTask(notifier->login("u@x.io", "secret1"));
        EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
        EXPECT_TRUE(notifier->state().error);
        runTask(notifier->signUp("ir", "n@x.io", "pass12"));
        EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
    }
    // Covers the six calls of the loop, a login and a sign-up for each of three redirects. It also
    // catches a password that was sent on although the answer was then dropped.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_FALSE(m_preferences->getAuthEmail());
    EXPECT_FALSE(m_preferences->getAuthAccessToken());
}

TEST_F(AuthNotifierTest, RefreshSendsTheStoredTokenAndStoresTheNewSession) {
    storeSession("ref-0");
    m_server.setReply(QStringLiteral("/auth/token"), Reply::json(200, sessionReply));
    const auto notifier = makeNotifier();
    notifier->restoreSessionSoon();
    ASSERT_TRUE(runUntil([&] { return m_server.requestCount() == 1; }));
    // Waits for the new token and not for the authenticated status, which the stored session can
    // bring about before the server has answered.
    ASSERT_TRUE(runUntil([&] { return notifier->state().accessToken == "acc-1"; }));
    const auto request = m_server.requests().front();
    EXPECT_EQ(request.rawQuery, QStringLiteral("grant_type=refresh_token"));
    EXPECT_EQ(request.body, R"({"refresh_token":"ref-0"})");
    EXPECT_EQ(notifier->state().status, AuthStatus::authenticated);
    // The refresh token is replaced along with the access token: "ref-0" was sent, and "ref-1" is
    // what the next restore has to send.
    EXPECT_EQ(m_preferences->getAuthRefreshToken(), "ref-1");
    EXPECT_EQ(m_preferences->getAuthUsername(), "neo");
}

TEST_F(AuthNotifierTest, LoginStoresTheSessionAndFailuresShowTheirTexts) {
    const auto notifier = makeNotifier();
    // Replies are queued one at a time, each just before the login it answers, so the three logins
    // get 400, a reply without a token, and a session.
    m_server.enqueueReply(QStringLiteral("/auth/token"),
                          Reply::json(400, R"({"msg":"Invalid login credentials"})"));
    runTask(notifier->login("u@x.io", "wrong!"));
    EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of the initializer would otherwise split the macro's arguments.
    EXPECT_EQ(notifier->state().error, (AuthError{.operation = AuthOperation::login,
                                                  .kind = AuthError::Kind::serviceMessage,
                                                  .serviceMessage = "Invalid login credentials"}));
    EXPECT_FALSE(notifier->state().isLoading);
    EXPECT_EQ(notifier->state().lastEmail, "u@x.io");
    EXPECT_FALSE(m_preferences->getAuthEmail());

    // A reply without a token signs nobody in and stores nothing.
    m_server.enqueueReply(QStringLiteral("/auth/token"), Reply::json(200, R"({"user":{}})"));
    runTask(notifier->login("u@x.io", "secret1"));
    EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(notifier->state().error,
              (AuthError{.operation = AuthOperation::login, .kind = AuthError::Kind::loginFailed}));
    EXPECT_FALSE(m_preferences->getAuthEmail());

    m_server.enqueueReply(QStringLiteral("/auth/token"), Reply::json(200, sessionReply));
    runTask(notifier->login("u@x.io", "secret1"));
    EXPECT_EQ(notifier->state().status, AuthStatus::authenticated);
    // The error of the failed login before it must not outlive a successful one.
    EXPECT_FALSE(notifier->state().error);
    EXPECT_EQ(notifier->state().user->username, "neo");
    EXPECT_EQ(m_preferences->getAuthAccessToken(), "acc-1");
    EXPECT_EQ(m_preferences->getAuthAvatarUrl(), "https://p/a.png");
}

TEST_F(AuthNotifierTest, SignUpWithoutATokenAsksForConfirmationAndStoresNothing) {
    m_server.setReply(QStringLiteral("/auth/signup"),
                      Reply::json(200, R"({"user":{"email":"n@x.io"}})"));
    const auto notifier = makeNotifier();
    runTask(notifier->signUp("ir", "n@x.io", "pass12"));
    EXPECT_EQ(notifier->state().status, AuthStatus::needsEmailConfirmation);
    EXPECT_EQ(notifier->state().user->email, "n@x.io");
    EXPECT_FALSE(m_preferences->getAuthEmail());
    // Leaves the confirmation state without signing in: no token ever came, so the user has to log
    // in, and the address is kept in lastEmail for that.
    notifier->confirmEmailDone();
    EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(notifier->state().lastEmail, "n@x.io");
}

TEST_F(AuthNotifierTest, RestoreNeedsARefreshTokenAndAnEmail) {
    for (const bool withEmail : {true, false}) {
        // The first turn stores an email with an empty refresh token, the second the token "ref-0"
        // whose email is then removed. Either half alone must not lead to a request.
        storeSession(withEmail ? "" : "ref-0");
        if (!withEmail) {
            // The repository reads through this same store, so removing the key here is seen by
            // the notifier made next.
            m_store->remove("auth_email");
        }
        const auto notifier = makeNotifier();
        notifier->restoreSessionSoon();
        // Zero requests prove something only once the spawned work is over; checked earlier, the
        // count would be zero in any case.
        ASSERT_TRUE(runUntilSpawnedTasksEnd());
        EXPECT_EQ(m_server.requestCount(), 0u);
        EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
        // Not restored, and not removed either.
        EXPECT_TRUE(m_preferences->getAuthRefreshToken().has_value());
    }
}

// A 400 or 401 is the service's refusal of the token and removes the session. A 503 or a closed
// connection says nothing about the token, so the user stays signed in with what is stored.
TEST_F(AuthNotifierTest, OnlyARefusedRefreshEndsTheStoredSession) {
    const struct {
        const char* name;
        Reply reply;
        bool kept;
    } cases[] = {
        {"401", Reply::json(401, R"({"msg":"Invalid Refresh Token"})"), false},
        {"400", Reply::json(400, "{}"), false},
        {"503", Reply::text(503, "down"), true},
        {"closed", Reply::closed(), true},
    };
    for (const auto& c : cases) {
        // Stored anew in each turn, since the refused cases remove it.
        storeSession("ref-0");
        m_server.setReply(QStringLiteral("/auth/token"), c.reply);
        const auto notifier = makeNotifier();
        // The server counts on through the loop, so the wait below compares with the count before
        // this restore instead of with a fixed number.
        const auto before = m_server.requestCount();
        notifier->restoreSessionSoon();
        ASSERT_TRUE(runUntil([&] { return m_server.requestCount() > before; })) << c.name;
        ASSERT_TRUE(runUntilSpawnedTasksEnd()) << c.name;
        EXPECT_EQ(notifier->state().status,
                  c.kept ? AuthStatus::authenticated : AuthStatus::unauthenticated)
            << c.name;
        EXPECT_EQ(m_preferences->getAuthRefreshToken().has_value(), c.kept) << c.name;
        // The user did not ask for this refresh, so its failure shows no error, whether the
        // session is kept or not.
        EXPECT_FALSE(notifier->state().error) << c.name;
    }
}

TEST_F(AuthNotifierTest, ALateRefreshNeverUndoesALogout) {
    storeSession("ref-0");
    // The delay holds the answer back long enough for the logout to come between request and
    // reply. An answer applied regardless would sign the user in again and store "ref-1".
    m_server.setReply(QStringLiteral("/auth/token"),
                      Reply::json(200, sessionReply).withDelay(300ms));
    const auto notifier = makeNotifier();
    notifier->restoreSessionSoon();
    // Reached from the stored session alone, while the refresh is still under way.
    ASSERT_TRUE(runUntil([&] { return notifier->state().status == AuthStatus::authenticated; }));
    notifier->logout();
    // The refresh's late answer has come and been handled.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(notifier->state().status, AuthStatus::unauthenticated);
    EXPECT_FALSE(m_preferences->getAuthRefreshToken());
    EXPECT_FALSE(m_preferences->getAuthEmail());
}

TEST_F(AuthNotifierTest, ProfileUpdateNeedsATokenAndKeepsTheSession) {
    const auto notifier = makeNotifier();
    // Nobody is signed in yet, so the update ends with missingToken before a request is sent, as
    // the count of 0 below shows.
    runTask(notifier->updateProfile("fr", "trin"));
    EXPECT_EQ(notifier->state().error, (AuthError{.operation = AuthOperation::updateProfile,
                                                  .kind = AuthError::Kind::missingToken}));
    EXPECT_EQ(m_server.requestCount(), 0u);

    m_server.setReply(QStringLiteral("/auth/token"), Reply::json(200, sessionReply));
    runTask(notifier->login("u@x.io", "secret1"));
    // The body "oops" holds no message of the service, so the kind is requestFailed, unlike the
    // 400 with a "msg" in the login test, which gives serviceMessage.
    m_server.enqueueReply(QStringLiteral("/auth/user"), Reply::json(500, "oops"));
    runTask(notifier->updateProfile("fr", "trin"));
    EXPECT_EQ(notifier->state().error, (AuthError{.operation = AuthOperation::updateProfile,
                                                  .kind = AuthError::Kind::requestFailed}));
    EXPECT_EQ(notifier->state().user->username, "neo");

    // Here the user is wrapped in "user", while the first test's reply to the same request has the
    // fields at the top level; both forms occur.
    m_server.enqueueReply(QStringLiteral("/auth/user"),
                          Reply::json(200, R"({"user":{"email":"u@x.io","data":{"username":"trin",
                                               "country":"fr"}}})"));
    runTask(notifier->updateProfile("fr", "trin"));
    EXPECT_EQ(notifier->state().status, AuthStatus::authenticated);
    EXPECT_EQ(notifier->state().user->username, "trin");
    EXPECT_EQ(m_preferences->getAuthUsername(), "trin");
    // The reply carries no tokens, so the one from the login has to survive the update.
    EXPECT_EQ(m_preferences->getAuthRefreshToken(), "ref-1");
    // The picture address the reply lacks keeps its stored value.
    EXPECT_EQ(m_preferences->getAuthAvatarUrl(), "https://p/a.png");
}

TEST_F(AuthNotifierTest, NoPasswordTokenOrBodyReachesTheLog) {
    // Has to exist before the logins, or their records would be missed.
    LogCapture capture;
    const auto notifier = makeNotifier();
    // The error body repeats the password, so logging the whole body, and not just its "msg",
    // would show up below.
    m_server.enqueueReply(QStringLiteral("/auth/token"),
                          Reply::json(400, R"({"msg":"bad","echo":"hunter22"})"));
    runTask(notifier->login("u@x.io", "hunter22"));
    m_server.enqueueReply(QStringLiteral("/auth/token"), Reply::text(200, "tok-secret-9"));
    runTask(notifier->login("u@x.io", "hunter22"));
    std::string all;
    for (const LogRecord& record : capture.records()) {
        all += record.message + " " + record.error.value_or("") + "\n";
    }
    // These two finds prove that both failures were logged. Without them the two absences below
    // would also pass on an empty log.
    EXPECT_NE(all.find("Login failed: "), std::string::npos);
    EXPECT_NE(all.find("Unexpected auth response"), std::string::npos);
    EXPECT_EQ(all.find("hunter22"), std::string::npos);
    EXPECT_EQ(all.find("tok-secret-9"), std::string::npos);
}

TEST_F(AuthNotifierTest, APlainHttpBaseIsRefusedUnlessOnLoopback) {
    const auto notifier = makeNotifier("http://accounts.example.com/auth");
    runTask(notifier->login("u@x.io", "secret1"));
    EXPECT_EQ(notifier->state().error, (AuthError{.operation = AuthOperation::login,
                                                  .kind = AuthError::Kind::requestFailed}));
    // Only builds the repository and sends nothing: plain HTTP is accepted for localhost, and the
    // trailing slash is dropped from the base.
    EXPECT_EQ(AuthRepository("http://localhost:1/auth/").baseUrl(), "http://localhost:1/auth");
}

}  // namespace
