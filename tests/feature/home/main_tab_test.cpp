/*
 * Drives the home tab with a real connector whose core is a fake channel and whose time is a test
 * clock. A test sets the channel's answer, advances the clock by one poll interval so that the
 * connector asks for it, and lets the events run before it reads the tab's texts. Without both
 * steps the tab would still show the previous state.
 */
#include "feature/home/ui/main_tab.h"

#include <memory>

#include <gtest/gtest.h>

#include "feature/connection/connector_test_bed.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_vpn_channel.h"
#include "support/event_loop.h"
#include "view/view_test_window.h"

namespace {

using namespace std::chrono_literals;

// The id has to match the one used for the current server and for the statistics below, since
// rates are shown for the followed server only.
Vpn storedServer() {
    return Vpn{.ip = "127.0.0.1",
               .port = 1080,
               .country = "de",
               .config = R"({"protocol":"socks","address":"127.0.0.1","port":"1080"})",
               .id = std::string("server-1"),
               .protocol = VPNProtocol::socks};
}

// A start button nothing presses: idle throughout.
std::shared_ptr<StateController<StartButtonState>> buttonState() {
    return std::make_shared<StateController<StartButtonState>>(StartButtonState{});
}

}  // namespace

// The bottom block over a real connection on the test clock: the duration grows with the clock
// once the core is up, and the rates are the core's figures for the followed server while it is
// connected ("N/A" before the first), "-" once it is stopped.
TEST(MainTabLiveTest, DurationGrowsOnTheClockAndRatesFollowTheCore) {
    installTheme();
    auto channel = std::make_shared<FakeVpnChannel>();
    // The two answers belong to different steps: "starting" is the reply to the start request, and
    // "connected" is what a later poll gets.
    channel->setAnswer("startVpn", QStringLiteral("starting"));
    channel->setAnswer("connectedVpn", QStringLiteral("connected"));
    ConnectorTestBed bed(channel);
    bed.preferences().setCurrentVpnId("server-1");
    std::shared_ptr<VpnConnectorNotifier> connector = bed.makeNotifier();
    auto current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{.vpn = storedServer()});
    auto window = makeThemedWindow({800, 700});
    // The window is the tab's parent and would delete it, but the tests delete the tab themselves
    // so that it goes before the connector.
    auto* tab = new MainTab(current, connector, buttonState(), bed.clock(), window.get());
    tab->setGeometry(window->rect());
    tab->show();
    processEvents();
    EXPECT_TRUE(tab->figures()->isVisibleTo(tab));
    EXPECT_EQ(tab->durationText(), QStringLiteral("00:00:00"));
    EXPECT_EQ(tab->downloadText(), QStringLiteral("N/A"));

    // A successful start only means that the request was accepted; the state becomes started with
    // the poll after the clock has moved.
    ASSERT_TRUE(runTask(connector->start(current->state(), SettingsState())));
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    ASSERT_EQ(connector->state().state, VpnState::started);
    // The duration counts from the start, 2 s before the poll that saw the core up.
    for (int second = 1; second <= 3; ++second) {
        // Moves in steps of one second with the events handled in between, as in real use. The 2 s
        // before the loop and these 3 s give 00:00:05.
        bed.clock().advance(1s);
        processEvents();
    }
    EXPECT_EQ(tab->durationText(), QStringLiteral("00:00:05"));
    // One large step has to count in full: 5 s and 58 s are 63 s, shown as 00:01:03, with the
    // carry into the minutes.
    bed.clock().advance(58s);
    processEvents();
    EXPECT_EQ(tab->durationText(), QStringLiteral("00:01:03"));

    // Rates are divided by 1024: 1536 bytes give 1.5 KB/s and 2048 give 2.0 KB/s. The two differ
    // so that swapped directions would show.
    bed.sendStatistic({.id = "server-1", .currentDownLink = 1536, .currentUpLink = 2048});
    processEvents();
    EXPECT_EQ(tab->downloadText(), QStringLiteral("1.5 KB/s"));
    EXPECT_EQ(tab->uploadText(), QStringLiteral("2.0 KB/s"));

    runTask(connector->stop());
    processEvents();
    EXPECT_EQ(tab->downloadText(), QStringLiteral("-"));
    EXPECT_EQ(tab->uploadText(), QStringLiteral("-"));

    // The tab goes first because it uses the connector. The clock then moves one more interval, so
    // that a poll still waiting on it can finish while the bed exists.
    delete tab;
    connector.reset();
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
}

// A connection whose traffic stops: the core answers "lost", and the tab says so where it said
// "Connected", until traffic passes again.
TEST(MainTabLiveTest, ALostConnectionIsNamedInPlaceOfConnected) {
    installTheme();
    auto channel = std::make_shared<FakeVpnChannel>();
    channel->setAnswer("startVpn", QStringLiteral("starting"));
    channel->setAnswer("connectedVpn", QStringLiteral("connected"));
    ConnectorTestBed bed(channel);
    std::shared_ptr<VpnConnectorNotifier> connector = bed.makeNotifier();
    auto current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{.vpn = storedServer()});
    auto window = makeThemedWindow({800, 700});
    auto* tab = new MainTab(current, connector, buttonState(), bed.clock(), window.get());
    tab->setGeometry(window->rect());
    tab->show();
    ASSERT_TRUE(runTask(connector->start(current->state(), SettingsState())));
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    ASSERT_EQ(connector->state().state, VpnState::started);
    const auto& texts = InterfaceLanguage::texts();
    EXPECT_EQ(tab->connectionCaption(), texts.connected());

    // Changing the answer does nothing by itself; the connector learns of it at the next poll.
    channel->setAnswer("connectedVpn", QStringLiteral("lost"));
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_TRUE(connector->state().connectionLost);
    // A lost connection leaves the started state as well as setting its flag, so code that looks
    // at the state alone does not take it for a working one.
    EXPECT_NE(connector->state().state, VpnState::started);
    EXPECT_EQ(tab->connectionCaption(), texts.connectionLost());
    EXPECT_EQ(tab->statusText(), texts.connectionLost());

    // No new start is made: polling goes on while the connection is lost, and one good answer
    // brings it back.
    channel->setAnswer("connectedVpn", QStringLiteral("connected"));
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_FALSE(connector->state().connectionLost);
    EXPECT_EQ(tab->connectionCaption(), texts.connected());

    delete tab;
    connector.reset();
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
}
