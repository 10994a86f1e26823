/*
 * Drives the whole profile tab, from its forms through a real notifier and repository to a fake
 * authentication server, and checks which of its views is shown and what was sent. The fixture
 * builds this chain over a temporary preferences folder and replaces only the server, the data
 * protection and the country picker. A click starts asynchronous work, so the tests wait on the
 * view or on the notifier's loading flag before they look at fields or requests. A reply has to be
 * set before the click that needs it.
 */
#include "feature/profile/ui/profile_tab.h"

#include <memory>

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/auth/auth_notifier.h"
#include "feature/profile/ui/profile_text_field.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_paths.h"
#include "view/components/list_info_button.h"
#include "view/components/raised_button.h"
#include "view/view_test_window.h"

namespace {

using Reply = FakeHttpServer::Reply;
using View = ProfileTab::View;

// The reply to a successful login. The user name and the country sit in the user's metadata, and
// the profile view fills its fields from them.
const QByteArray sessionReply =
    R"({"access_token":"acc-1","refresh_token":"ref-1","user":{"email":"u@x.io",)"
    R"("user_metadata":{"username":"neo","country":"ir"}}})";

// Each test gets a new tab, server and preferences folder, so no session or request carries over.
// The members are destroyed in reverse order: the window and its tab go before the notifier, and
// the notifier before the server and the folder.
class ProfileTabTest : public ::testing::Test {
protected:
    ProfileTabTest() {
        installTheme();
        auto preferences = std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
            std::make_shared<FakeDataProtection>());
        m_notifier = std::make_shared<AuthNotifier>(
            std::make_shared<AuthRepository>(m_server.url(QStringLiteral("/auth")).toStdString()),
            std::move(preferences));
        m_window = makeThemedWindow({420, 760});
        // The picker is replaced by a coroutine that answers at once with the prepared value and
        // counts its calls. It reads the answer when it is called, so a test can change what the
        // next click on a country row will yield. The window owns the tab.
        m_tab = new ProfileTab(
            m_notifier,
            [this](QWidget*) -> QCoro::Task<std::optional<std::string>> {
                ++m_pickerCalls;
                co_return m_pickerAnswer;
            },
            m_window.get());
        m_tab->setGeometry(m_window->rect());
        m_tab->show();
        processEvents();
    }

    // The text is set as a whole and not key by key, replacing what the field held before.
    static void type(ProfileTextField* field, const char* text) {
        field->edit()->setText(QString::fromUtf8(text));
    }

    // Fills in everything except the country, which a test has to choose through the country row.
    // The blanks around the address let a test see that it is trimmed before it is sent.
    void fillSignUp() {
        m_tab->formTabs()->setCurrentIndex(1);
        type(m_tab->signUpEmail(), " new@x.io ");
        type(m_tab->signUpPassword(), "pass12");
        type(m_tab->signUpConfirmation(), "pass12");
    }

    // Expects the login form to be in front. The reply set here stays for later requests to the
    // same path, and a failed wait leaves only this helper, not the test that called it.
    void login() {
        m_server.setReply(QStringLiteral("/auth/token"), Reply::json(200, sessionReply));
        type(m_tab->loginEmail(), "u@x.io");
        type(m_tab->loginPassword(), "secret1");
        m_tab->loginButton()->click();
        ASSERT_TRUE(runUntil([&] { return m_tab->view() == View::profile; }));
    }

    QTemporaryDir m_folder;
    FakeHttpServer m_server;
    std::shared_ptr<AuthNotifier> m_notifier;
    std::unique_ptr<QWidget> m_window;
    ProfileTab* m_tab = nullptr;
    // The default answer is a country, so a click on a country row selects Iran unless a test says
    // otherwise. An empty answer stands for a picker closed without a choice.
    std::optional<std::string> m_pickerAnswer = "ir";
    int m_pickerCalls = 0;
};

TEST_F(ProfileTabTest, SignUpConfirmationLoginAndLogoutSwitchTheViews) {
    EXPECT_EQ(m_tab->view(), View::forms);
    m_server.setReply(QStringLiteral("/auth/signup"),
                      Reply::json(200, R"({"user":{"email":"new@x.io"}})"));
    fillSignUp();
    m_tab->signUpCountryRow()->click();
    // The picker's answer comes back through a coroutine, so the chosen country is waited for and
    // not read right after the click.
    ASSERT_TRUE(runUntil([&] { return m_tab->signUpCountry() == "ir"; }));
    EXPECT_EQ(m_tab->signUpCountryRow()->info(), QStringLiteral("Iran"));
    m_tab->signUpButton()->click();
    ASSERT_TRUE(runUntil([&] { return m_tab->view() == View::confirmation; }));
    // The body shows what the form does with its input: the address has lost its blanks, the
    // confirmation is not sent, and the country travels as a code inside the data object.
    EXPECT_EQ(m_server.requestsTo(QStringLiteral("/auth/signup")).front().body,
              R"({"email":"new@x.io","password":"pass12","data":{"country":"ir"}})");
    // The password does not stay in the form once the account has been created.
    EXPECT_TRUE(m_tab->signUpPassword()->text().isEmpty());

    m_tab->confirmedButton()->click();
    EXPECT_EQ(m_tab->view(), View::forms);
    // The address just registered is carried over to the login form, so only the password has to
    // be entered.
    EXPECT_EQ(m_tab->loginEmail()->text(), QStringLiteral("new@x.io"));

    // The helper overwrites the carried-over address with that of the prepared session, which is
    // why a different address appears after logging out.
    login();
    EXPECT_EQ(m_tab->username()->text(), QStringLiteral("neo"));
    EXPECT_EQ(m_tab->profileCountryRow()->info(), QStringLiteral("Iran"));
    EXPECT_TRUE(m_tab->loginPassword()->text().isEmpty());

    m_tab->logoutButton()->click();
    EXPECT_EQ(m_tab->view(), View::forms);
    EXPECT_EQ(m_tab->loginEmail()->text(), QStringLiteral("u@x.io"));
}

TEST_F(ProfileTabTest, InvalidFormsAndAMissingCountrySendNothing) {
    // An untouched form is submitted first: both fields report their own message at once, so
    // validation does not stop at the first empty field.
    m_tab->loginButton()->click();
    EXPECT_EQ(m_tab->loginEmail()->error(), QStringLiteral("Email is required."));
    EXPECT_EQ(m_tab->loginPassword()->error(), QStringLiteral("Password is required."));

    // With a wrong confirmation the missing country is not mentioned yet. Its message appears only
    // after the text fields are in order, as the next attempt shows.
    fillSignUp();
    type(m_tab->signUpConfirmation(), "pass13");
    m_tab->signUpButton()->click();
    EXPECT_EQ(m_tab->signUpConfirmation()->error(), QStringLiteral("Passwords do not match."));
    EXPECT_TRUE(m_tab->signUpCountryError().isEmpty());

    type(m_tab->signUpConfirmation(), "pass12");
    m_tab->signUpButton()->click();
    EXPECT_EQ(m_tab->signUpCountryError(), QStringLiteral("Country is required."));
    // A closed picker keeps the message; a chosen country removes it.
    m_pickerAnswer = std::nullopt;
    // The closed picker brings no change to wait for, so one turn of the event loop is given
    // before checking that the message is still there.
    m_tab->signUpCountryRow()->click();
    processEvents();
    EXPECT_EQ(m_tab->signUpCountryError(), QStringLiteral("Country is required."));
    m_pickerAnswer = "de";
    m_tab->signUpCountryRow()->click();
    ASSERT_TRUE(runUntil([&] { return m_tab->signUpCountryError().isEmpty(); }));
    // This covers the whole test: none of the rejected attempts reached the server, and choosing a
    // country does not send anything by itself.
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(ProfileTabTest, ButtonsAreInertWhileARequestRuns) {
    // The delay keeps the request running long enough for the further clicks to fall within it; an
    // immediate reply could end it before they are made.
    m_server.setReply(QStringLiteral("/auth/token"),
                      Reply::json(200, sessionReply).withDelay(300ms));
    type(m_tab->loginEmail(), "u@x.io");
    type(m_tab->loginPassword(), "secret1");
    m_tab->loginButton()->click();
    // The extra clicks count only once loading has begun, so the test waits for that state before
    // making them.
    ASSERT_TRUE(runUntil([&] { return m_notifier->state().isLoading; }));
    m_tab->loginButton()->click();
    m_tab->loginButton()->click();
    ASSERT_TRUE(runUntil([&] { return m_tab->view() == View::profile; }));
    // Three clicks led to one request, so the two made during loading were ignored and not queued
    // for later.
    EXPECT_EQ(m_server.requestCount(), 1u);

    // Saving is tested with a failing reply, so the end of the request cannot be recognised by a
    // change of view and is taken from the loading flag.
    m_server.setReply(QStringLiteral("/auth/user"), Reply::json(500, "{}").withDelay(300ms));
    type(m_tab->username(), "trinity");
    m_tab->saveButton()->click();
    ASSERT_TRUE(runUntil([&] { return m_notifier->state().isLoading; }));
    m_tab->saveButton()->click();
    // Logging out is blocked as well while the save runs. Otherwise the view would be back at the
    // forms when the request ends.
    m_tab->logoutButton()->click();
    ASSERT_TRUE(runUntil([&] { return !m_notifier->state().isLoading; }));
    EXPECT_EQ(m_tab->view(), View::profile);
    EXPECT_EQ(m_server.requestsTo(QStringLiteral("/auth/user")).size(), 1u);
    // The failed save keeps what the user typed.
    EXPECT_EQ(m_tab->username()->text(), QStringLiteral("trinity"));
    EXPECT_EQ(m_tab->accountError(AuthOperation::updateProfile),
              QStringLiteral("Request failed. Please try again."));
}

TEST_F(ProfileTabTest, AProfileWithoutACountryAsksForOne) {
    // Here the country is "all", which counts as no choice, and the user has an empty address. The
    // login still succeeds and leads to the profile, where the country row asks for a selection.
    m_server.setReply(
        QStringLiteral("/auth/token"),
        Reply::json(200, R"({"access_token":"a","user":{"email":"","data":{"country":"all"}}})"));
    type(m_tab->loginEmail(), "u@x.io");
    type(m_tab->loginPassword(), "secret1");
    m_tab->loginButton()->click();
    ASSERT_TRUE(runUntil([&] { return m_tab->view() == View::profile; }));
    EXPECT_EQ(m_tab->profileCountryRow()->info(), QStringLiteral("Select country"));
    type(m_tab->username(), "neo");
    m_tab->saveButton()->click();
    // The message is there right after the click, since a missing country is found before any
    // request is started.
    EXPECT_EQ(m_tab->profileCountryError(), QStringLiteral("Country is required."));
    EXPECT_EQ(m_server.requestsTo(QStringLiteral("/auth/user")).size(), 0u);
}

// The four views in English and Persian, for a person to look at under test-output/profile.
// A failed request shows on its own form only; its texts are the language's, and the service's own
// words stand as a unit of their own in a right-to-left interface.
TEST_F(ProfileTabTest, EachFormShowsOnlyItsOwnErrorInTheLanguage) {
    // A queued reply is used here because the same path has to answer differently from one attempt
    // to the next.
    m_server.enqueueReply(QStringLiteral("/auth/token"),
                          Reply::json(400, R"({"msg":"Invalid login credentials."})"));
    type(m_tab->loginEmail(), "u@x.io");
    type(m_tab->loginPassword(), "secret1");
    m_tab->loginButton()->click();
    // Both conditions are needed: at the start nothing is loading either, so the missing flag
    // alone would end the wait before the request had begun.
    ASSERT_TRUE(
        runUntil([&] { return !m_notifier->state().isLoading && m_notifier->state().error; }));
    EXPECT_EQ(m_tab->accountError(AuthOperation::login),
              QStringLiteral("Invalid login credentials."));
    // The notifier holds a single error, but the form asks for it by operation, so a failed login
    // gives no text to the sign-up form, even after switching to it.
    EXPECT_EQ(m_tab->accountError(AuthOperation::signUp), QString());
    m_tab->formTabs()->setCurrentIndex(1);
    processEvents();
    EXPECT_EQ(m_tab->accountError(AuthOperation::signUp), QString())
        << "the sign-up form shows nothing before anything is pressed there";

    // The service refuses without words: the form says so in the user's language.
    m_server.enqueueReply(QStringLiteral("/auth/token"), Reply::json(500, "{}"));
    m_tab->formTabs()->setCurrentIndex(0);
    m_tab->loginButton()->click();
    // The error of the first attempt may still be in the state, so the wait looks for the new kind
    // and not just for any error.
    ASSERT_TRUE(runUntil([&] {
        return !m_notifier->state().isLoading &&
               m_notifier->state().error->kind == AuthError::Kind::requestFailed;
    }));
    EXPECT_EQ(m_tab->accountError(AuthOperation::login),
              QStringLiteral("Request failed. Please try again."));
    // No new request is made. The same error is shown again in the new language, so its text is
    // formed from the kind of error and not stored as an English sentence.
    InterfaceLanguage::set("ar");
    processEvents();
    EXPECT_EQ(m_tab->accountError(AuthOperation::login),
              QStringLiteral("فشل الطلب. يُرجى المحاولة مرة أخرى."));
    EXPECT_EQ(m_tab->accountError(AuthOperation::signUp), QString());

    m_server.enqueueReply(QStringLiteral("/auth/token"),
                          Reply::json(400, R"({"msg":"Invalid login credentials."})"));
    m_tab->loginButton()->click();
    // The kind has to change back from a failed request to a message of the service, which tells
    // the new answer from the one before it.
    ASSERT_TRUE(runUntil([&] {
        return !m_notifier->state().isLoading &&
               m_notifier->state().error->kind == AuthError::Kind::serviceMessage;
    }));
    // First-strong isolate ... pop directional isolate: the full stop stays at the words' end.
    EXPECT_EQ(m_tab->accountError(AuthOperation::login),
              QChar(0x2068) + QStringLiteral("Invalid login credentials.") + QChar(0x2069));
    // The language is shared by the whole process, so it has to be English again before the next
    // test compares texts.
    InterfaceLanguage::set("en");
}

TEST_F(ProfileTabTest, Screenshots) {
    // Offscreen pictures, or a real X window's under Xvfb.
    const QString dir = testBuildPath(u"/test-output/profile/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    for (const char* language : {"en", "fa"}) {
        InterfaceLanguage::set(language);
        processEvents();
        const bool rtl = std::string(language) == "fa";
        // The tab was built before the language changed, so this also proves that an open tab
        // turns its layout round.
        EXPECT_EQ(m_tab->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // A fatal assertion inside this lambda ends only the lambda, so one missing picture does
        // not keep the later views from being saved.
        const auto save = [&](const char* view) {
            processEvents();
            const QImage picture = m_window->grab().toImage();
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(
                dir +
                QStringLiteral("/%1_%2.png").arg(QLatin1String(view), QLatin1String(language))));
        };
        // The second round begins with the session left by the first, so logging out brings the
        // forms back. In the first round nobody is logged in yet.
        m_notifier->logout();
        m_tab->formTabs()->setCurrentIndex(0);
        m_tab->loginButton()->click();  // shows the field messages
        save("login");
        m_tab->formTabs()->setCurrentIndex(1);
        save("signup");
        m_server.setReply(QStringLiteral("/auth/signup"),
                          Reply::json(200, R"({"user":{"email":"new@x.io"}})"));
        // The sign-up needs a country as well as the filled fields; without one the button would
        // only show a message, and the confirmation view would never come.
        fillSignUp();
        m_tab->signUpCountryRow()->click();
        ASSERT_TRUE(runUntil([&] { return m_tab->signUpCountry().has_value(); }));
        m_tab->signUpButton()->click();
        ASSERT_TRUE(runUntil([&] { return m_tab->view() == View::confirmation; }));
        save("confirmation");
        // The confirmation view has to be left first, because the login helper works on the login
        // form.
        m_tab->confirmedButton()->click();
        login();
        save("profile");
    }
    // The loop ends in Persian, and the setting would otherwise remain for tests that compare
    // English texts.
    InterfaceLanguage::set("en");
}

}  // namespace
