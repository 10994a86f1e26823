/*
 * Sends links to the deep link handler and checks what comes out: navigation calls, snack-bar
 * messages and, for the login link, the account state and the home tab. The handler is read from a
 * provider container, so a test first attaches its recorders to the key providers, then runs the
 * handler's coroutine with runTask, and last compares what was recorded. The config tests share
 * the fixture's container and recorders; the login test builds a container per case because it
 * replaces the auth notifier.
 */
#include "feature/deeplink/deep_link_handler.h"

#include <any>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "feature/auth/auth_notifier.h"
#include "feature/home/home_tab_notifier.h"
#include "l10n/app_localizations.h"
#include "support/event_loop.h"
#include "support/recording_messenger.h"

namespace {

// Records go and push in call order, so a test can compare the whole sequence at once and notice a
// surplus call as well as a missing one. pop and location leave no trace in calls.
class RecordingNavigation final : public Navigation {
public:
    struct Call {
        QString kind;
        QString location;
        // Empty when the extra held no QString, whether it was an empty any or a value of another
        // type.
        std::optional<QString> extra;
        bool operator==(const Call&) const = default;
    };

    void go(const QString& location, std::any extra) override { record("go", location, extra); }
    // Completes at once with an empty result, so a handler that awaits the push is not held up by
    // a screen that never closes.
    QCoro::Task<std::any> push(const QString& location, std::any extra) override {
        record("push", location, extra);
        co_return std::any();
    }
    void pop(std::any) override {}
    QString location() const override { return {}; }

    std::vector<Call> calls;

private:
    void record(const char* kind, const QString& location, const std::any& extra) {
        // The pointer form of any_cast gives null on an empty any or another type instead of
        // throwing, so a wrong extra shows up as a failed comparison and not as an exception.
        const auto* text = std::any_cast<QString>(&extra);
        calls.push_back({QString::fromLatin1(kind), location,
                         text ? std::optional<QString>(*text) : std::nullopt});
    }
};

class DeepLinkHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reaches the navigation and the snack bars through these two keys, so both
        // are attached before a test sends its first link.
        container.read(navigatorKeyProvider)->attach(navigation);
        container.read(scaffoldMessengerKeyProvider)->attach(messenger);
    }

    // The temporary QString lives until the whole expression ends, so it outlasts the coroutine
    // that runTask drives. The recorders can be read as soon as this returns.
    void handle(const char* link) {
        runTask(container.read(deepLinkHandlerProvider)->handle(QString::fromUtf8(link)));
    }

    ProviderContainer container;
    RecordingNavigation navigation;
    RecordingMessenger messenger;
};

using Call = RecordingNavigation::Call;

}  // namespace

// Config links, with and without the "add" segment, open the add-server screen with the decoded
// address, "+" kept as it is; everything else that is not a config or login link does nothing.
TEST_F(DeepLinkHandlerTest, ConfigLinksOpenTheAddServerScreen) {
    // A filled pushed is the address expected as the extra of the push; nullopt expects neither a
    // screen nor a message. In the first link %3A, %2F, %40, %3F and %3D decode to ":", "/", "@",
    // "?" and "=", while the bare "+" must not become a blank. In the second, %2B decodes to "+"
    // as well. The third shows that scheme and host match in either case.
    const struct {
        const char* link;
        std::optional<QString> pushed;
    } cases[] = {
        {"skn://config?url=vless%3A%2F%2Fid%40host%3A443%3Fa%3Db+c",
         QStringLiteral("vless://id@host:443?a=b+c")},
        {"skn://config/add?url=ss%3A%2F%2FYWVz%2BZ2NtOnB3%3D%40h%3A1",
         QStringLiteral("ss://YWVz+Z2NtOnB3=@h:1")},
        {"SKN://Config?url=x", QStringLiteral("x")},
        {"skn://config/edit?url=x", std::nullopt},
        {"https://config?url=x", std::nullopt},
        {"skarnelio://config?url=x", std::nullopt},
        {"skn://settings?url=x", std::nullopt},
        {"not a link at all", std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so without clearing, the calls of an earlier link would
        // count against the next one.
        navigation.calls.clear();
        messenger.shown.clear();
        handle(c.link);
        if (c.pushed) {
            EXPECT_EQ(navigation.calls,
                      (std::vector<Call>{
                          {QStringLiteral("push"), QStringLiteral("/add-server"), c.pushed}}))
                << c.link;
            EXPECT_EQ(messenger.shown, std::vector<QString>{QStringLiteral("Config ready to add.")})
                << c.link;
        } else {
            EXPECT_TRUE(navigation.calls.empty()) << c.link;
            EXPECT_TRUE(messenger.shown.empty()) << c.link;
        }
    }
}

// A config link without its address says so and opens nothing.
TEST_F(DeepLinkHandlerTest, MissingAddressShowsAMessageOnly) {
    // Three ways to have no address: no query at all, an empty value, and a query with another
    // parameter. All must end in the same message.
    for (const char* link : {"skn://config", "skn://config/add?url=", "skn://config?other=1"}) {
        navigation.calls.clear();
        messenger.shown.clear();
        handle(link);
        EXPECT_TRUE(navigation.calls.empty()) << link;
        EXPECT_EQ(messenger.shown, std::vector<QString>{QStringLiteral("Missing config url.")})
            << link;
    }
}

// Without a snack-bar host the screen still opens.
TEST_F(DeepLinkHandlerTest, WithoutAMessengerTheScreenStillOpens) {
    // SetUp attached the messenger, so it has to be taken away again before the link is handled.
    container.read(scaffoldMessengerKeyProvider)->detach(messenger);
    handle("skn://config?url=x");
    EXPECT_EQ(navigation.calls.size(), 1u);
    // Nothing reaches the detached recorder, which shows that the push above did happen without a
    // messenger.
    EXPECT_TRUE(messenger.shown.empty());
}

// The login link ends a pending confirmation, selects the profile tab and goes home; without a
// pending confirmation it leaves the account alone.
TEST_F(DeepLinkHandlerTest, LoginLinkFinishesTheConfirmation) {
    const struct {
        AuthStatus before;
        AuthStatus after;
    } cases[] = {
        {AuthStatus::needsEmailConfirmation, AuthStatus::unauthenticated},
        {AuthStatus::authenticated, AuthStatus::authenticated},
    };
    for (const auto& c : cases) {
        // A container of its own for each case keeps the account state and the selected tab of the
        // first case out of the second.
        ProviderContainer fresh;
        RecordingNavigation navigator;
        // No messenger is attached here, so the login link has to work without one.
        fresh.read(navigatorKeyProvider)->attach(navigator);
        // The notifier starts with a login error already set. The error serves as a marker: it
        // tells whether the handler changed the state even where the status stays the same.
        fresh.overrideWithValue(
            authNotifierProvider,
            std::make_shared<AuthNotifier>(
                nullptr, nullptr,
                AuthState{.status = c.before,
                          .error = AuthError{.operation = AuthOperation::login,
                                             .kind = AuthError::Kind::requestFailed}}));
        runTask(fresh.read(deepLinkHandlerProvider)->handle(QStringLiteral("skn://login")));
        const auto& state = fresh.read(authNotifierProvider)->state();
        EXPECT_EQ(state.status, c.after);
        // The error must survive exactly when the status does. From needsEmailConfirmation to
        // unauthenticated the two differ, so it must be gone; from authenticated to authenticated
        // they are equal, so it must still be there.
        EXPECT_EQ(state.error.has_value(), c.before == c.after);
        EXPECT_EQ(fresh.read(homeTabProvider)->state(), HomeTab::profile);
        // The home screen is reached with go and no extra, in both cases, and not pushed on top of
        // the current screen.
        EXPECT_EQ(navigator.calls,
                  (std::vector<Call>{{QStringLiteral("go"), QStringLiteral("/"), std::nullopt}}));
    }
}
