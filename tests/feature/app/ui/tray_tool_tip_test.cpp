// The tray's tooltip names the connection's server, read from Qt's own tray icon on the offscreen
// platform (which has no tray to show it in, but keeps what it would show).

#include <gtest/gtest.h>

#include <memory>

#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/qt_system_tray.h"
#include "l10n/app_localizations.h"
#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

Vpn trayServer(std::string id, std::string ip, std::optional<std::string> remark) {
    return Vpn{.ip = std::move(ip),
               .port = 443,
               .id = std::move(id),
               .remark = std::move(remark),
               .protocol = VPNProtocol::vless};
}

// The parameter is the language code that lookupAppLocalizations gets.
class TrayToolTip : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(TrayToolTip, NamesTheConnectionsServerWhileConnectingConnectedAndLost) {
    const std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(GetParam());
    TestClock clock;
    // Both controllers are declared before the manager that follows them, so they are destroyed
    // after it.
    StateController<StartButtonState> button{StartButtonState{}};
    const auto connection =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    auto tray = std::make_unique<QtSystemTray>(clock);
    // Taken before the move below, since `tray` is null afterwards; the manager then owns the tray
    // that this pointer reads.
    const QtSystemTray* shown = tray.get();
    DesktopAppManager manager({
        .startButtonState = button,
        .tray = std::move(tray),
        .trayIconPath = QStringLiteral(":/assets/skarnelio_logo.svg"),
    });
    runTask(manager.initTrayManager(texts, [] {}));
    manager.followConnection(connection);

    const Vpn alpha = trayServer("a", "10.0.0.1", "Alpha");
    const Vpn bravo = trayServer("b", "10.0.0.2", std::nullopt);
    // Builds the expected text: the app's name, the state and, if there is one, the server, each
    // on its own line. An empty server leaves out its line break too, so no blank third line is
    // expected.
    const auto lines = [&](const QString& state, const QString& server) {
        QString text = texts->appName() + QLatin1Char('\n') + state;
        return server.isEmpty() ? text : text + QLatin1Char('\n') + server;
    };
    struct Case {
        const char* what;
        StartButtonState button;
        VpnConnectorState connection;
        QString toolTip;
    };
    // The cases run in order on one manager, so each also checks the change from the one before. A
    // server is expected only while the connection itself is starting, started or lost: during the
    // search the button already says connecting, but the server held is still the previous one. A
    // lost connection outranks the button, as in "lost and retried", and also a stopped state; the
    // last case differs from the one before it only in having connectionLost unset, and expects
    // "not connected".
    const Case cases[] = {
        {"idle, the last connection's server kept",
         {},
         {.server = alpha},
         lines(texts->notConnected(), {})},
        {"the best-server search before the start",
         {StartButtonStatus::connecting, true},
         {.server = alpha},
         lines(texts->connecting(), {})},
        {"starting",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::starting, .server = alpha},
         lines(texts->connecting(), QStringLiteral("Alpha"))},
        {"connected",
         {StartButtonStatus::connected, false},
         {.state = VpnState::started, .server = alpha},
         lines(texts->connected(), QStringLiteral("Alpha"))},
        {"lost and retried",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::lost, .connectionLost = true, .server = alpha},
         lines(texts->connectionLost(), QStringLiteral("Alpha"))},
        {"switched to a server without a remark",
         {StartButtonStatus::connected, false},
         {.state = VpnState::started, .server = bravo},
         lines(texts->connected(), QStringLiteral("10.0.0.2:443"))},
        {"lost with its core ended",
         {},
         {.state = VpnState::stopped, .connectionLost = true, .server = bravo},
         lines(texts->connectionLost(), QStringLiteral("10.0.0.2:443"))},
        {"stopped", {}, {.server = bravo}, lines(texts->notConnected(), {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button.setState(c.button);
        connection->setState(c.connection);
        // The two states are set one after the other, so between them they may disagree, for
        // example a connected button with a connection still starting. The tooltip is read only
        // after both are set and pending events have run.
        processEvents();
        EXPECT_EQ(shown->toolTip(), c.toolTip);
    }
    // The words are the language's own, not English left in place.
    if (std::string(GetParam()) == "ar") {
        // The expected lines come from the same `texts` the manager uses, so the loop above would
        // pass with untranslated words as well.
        EXPECT_NE(texts->connected(), QStringLiteral("Connected"));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TrayToolTip, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // The code becomes the end of the test's name, where GoogleTest takes
                             // only letters, digits and underscores; a code with a hyphen would
                             // need converting here.
                             return std::string(param.param);
                         });
