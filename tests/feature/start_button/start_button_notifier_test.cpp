#include "feature/start_button/start_button_notifier.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/async/completer.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

constexpr const char* ownClientId = "client-1";

Vpn server(std::string id, std::optional<std::string> owner = std::nullopt) {
    Vpn vpn;
    vpn.id = std::move(id);
    vpn.ip = "203.0.113.1";
    vpn.country = "de";
    vpn.owner = std::move(owner);
    return vpn;
}

// The press logic over recording fakes: every outside step is counted, the search and the start
// answer at once unless a test holds them with a completer.
class StartButtonNotifierTest : public ::testing::Test {
protected:
    StartButtonNotifierTest() {
        notifier = std::make_unique<StartButtonNotifier>(StartButtonNotifier::Dependencies{
            .current = current.get(),
            .connector = connector.get(),
            .visible = visible,
            .hasRightsForTheMode = [this]() -> QCoro::Task<bool> {
                ++rightsChecks;
                if (heldRights) {
                    co_return co_await heldRights->future();
                }
                co_return hasRights;
            },
            .askForProxyMode = [this](QObject*) -> QCoro::Task<bool> {
                ++dialogs;
                co_return acceptsProxy;
            },
            .switchToProxyMode = [this]() -> QCoro::Task<void> {
                ++modeChanges;
                co_return;
            },
            .initializeAdsIfNeeded = []() -> QCoro::Task<void> { co_return; },
            .offerAd = [this] { ++ads; },
            .findFastest = [this](std::optional<StartButtonNotifier::Choice>)
                -> QCoro::Task<std::optional<StartButtonNotifier::Choice>> {
                ++searches;
                if (searchFails || failing == Step::search) {
                    throw std::runtime_error("search failed");
                }
                if (heldSearch) {
                    co_return co_await heldSearch->future();
                }
                co_return fastest;
            },
            .makeCurrent = [this](const StartButtonNotifier::Choice& c) { made.push_back(c.vpn); },
            .announceSwitch = [this](const Vpn& failed,
                                     const Vpn& chosen) { announced.emplace_back(failed, chosen); },
            .pushFailedConnection = [this]() -> QCoro::Task<void> {
                ++failedEvents;
                co_return;
            },
            .setNotificationContent = [](const Vpn&) -> QCoro::Task<void> { co_return; },
            .startVpn = [this](const CurrentVpnState& s) -> QCoro::Task<bool> {
                started.push_back(s);
                if (failing == Step::start) {
                    throw std::runtime_error("start failed");
                }
                co_return s.vpn.has_value();
            },
            .stopVpn = [this]() -> QCoro::Task<void> {
                ++stops;
                if (heldStop) {
                    co_await heldStop->future();
                }
                if (failing == Step::stop) {
                    throw std::runtime_error("stop failed");
                }
                co_return;
            },
            .searchRunsForStart = [] { return false; },
            .stopSearch = [] {},
            .clientId = ownClientId,
            .clock = &clock,
        });
    }

    void press() {
        spawnGuarded(notifier->trigger(nullptr, [this] { ++noServerCalls; }));
        processEvents();
    }
    StartButtonStatus status() { return visible->state().status; }
    void chosenAgo(Vpn vpn, std::chrono::seconds ago) {
        current->setState(CurrentVpnState{
            .vpn = std::move(vpn),
            .selectedDateTime = DateTime::fromClock(clock.now() - ago),
        });
    }

    enum class Step { none, search, start, stop };

    TestClock clock;
    std::shared_ptr<StateController<CurrentVpnState>> current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<VpnConnectorState>> connector =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    std::shared_ptr<StateController<StartButtonState>> visible =
        std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    std::unique_ptr<StartButtonNotifier> notifier;
    bool hasRights = true;
    bool acceptsProxy = false;
    bool searchFails = false;
    Step failing = Step::none;
    std::optional<Completer<bool>> heldRights;
    std::optional<Completer<bool>> heldStop;
    std::optional<StartButtonNotifier::Choice> fastest;
    std::optional<Completer<std::optional<StartButtonNotifier::Choice>>> heldSearch;
    std::vector<Vpn> made;
    std::vector<std::pair<Vpn, Vpn>> announced;
    std::vector<CurrentVpnState> started;
    int rightsChecks = 0, dialogs = 0, modeChanges = 0, ads = 0, searches = 0, failedEvents = 0,
        stops = 0, noServerCalls = 0;
};

}  // namespace

// A choice of the last minute is connected as it is; an older one is searched for first unless it
// is one of the user's own servers.
TEST_F(StartButtonNotifierTest, RecentOrOwnChoiceConnectsWithoutSearch) {
    struct Case {
        std::chrono::seconds ago;
        std::optional<std::string> owner;
        bool searched;
    };
    const Case cases[] = {
        {std::chrono::seconds(59), std::nullopt, false},
        {std::chrono::seconds(60), std::nullopt, false},
        {std::chrono::seconds(61), std::nullopt, true},
        {std::chrono::seconds(61), ownClientId, false},
        {std::chrono::seconds(61), std::string("someone-else"), true},
    };
    for (const Case& c : cases) {
        chosenAgo(server("7", c.owner), c.ago);
        const DateTime now = DateTime::fromClock(clock.now());
        EXPECT_EQ(StartButtonNotifier::shouldFindNewVpn(current->state(), now, ownClientId),
                  c.searched)
            << c.ago.count();
    }
    EXPECT_TRUE(
        StartButtonNotifier::shouldFindNewVpn({}, DateTime::fromClock(clock.now()), ownClientId));

    chosenAgo(server("7"), std::chrono::seconds(59));
    press();
    EXPECT_EQ(searches, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].vpn->id, "7");
    EXPECT_EQ(status(), StartButtonStatus::connecting);
    EXPECT_EQ(ads, 1);

    connector->setState(VpnConnectorState{.state = VpnState::started});
    EXPECT_EQ(status(), StartButtonStatus::connected);
}

TEST_F(StartButtonNotifierTest, OlderChoiceIsReplacedByTheSearchsServer) {
    chosenAgo(server("7"), std::chrono::seconds(61));
    fastest = StartButtonNotifier::Choice{.vpn = server("9")};
    press();
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].id, "9");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].vpn->id, "9");
    EXPECT_FALSE(started[0].selectedDateTime);
    // The current server failed its test and another is used: the user is told both.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].first.id, "7");
    EXPECT_EQ(announced[0].second.id, "9");
}

// The search keeps a current server that passes its test: nothing changed, nothing is said.
TEST_F(StartButtonNotifierTest, ACurrentServerThatPassesIsNoSwitch) {
    chosenAgo(server("7"), std::chrono::seconds(61));
    fastest = StartButtonNotifier::Choice{.vpn = server("7")};
    press();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(announced.empty());
}

// A lost connection still runs its core: the button shows it busy, and a press stops it rather
// than starting another; when traffic passes again it shows connected.
TEST_F(StartButtonNotifierTest, APressWhileLostStops) {
    chosenAgo(server("7"), std::chrono::seconds(1));
    press();
    connector->setState(VpnConnectorState{.state = VpnState::started});
    ASSERT_EQ(status(), StartButtonStatus::connected);
    connector->setState(VpnConnectorState{.state = VpnState::lost, .connectionLost = true});
    EXPECT_EQ(status(), StartButtonStatus::connecting);
    connector->setState(VpnConnectorState{.state = VpnState::started});
    EXPECT_EQ(status(), StartButtonStatus::connected);

    connector->setState(VpnConnectorState{.state = VpnState::lost, .connectionLost = true});
    press();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(status(), StartButtonStatus::idle);
}

// Start pressed again while the stop still waits for the core, which the connection already shows
// gone: the stop's end leaves the button to the new start, so that the button says what the next
// press does.
TEST_F(StartButtonNotifierTest, AStopThatAStartOvertookLeavesTheStartTheButton) {
    chosenAgo(server("7"), std::chrono::seconds(1));
    connector->setState(VpnConnectorState{.state = VpnState::started});
    ASSERT_EQ(status(), StartButtonStatus::connected);
    heldStop.emplace();
    press();
    ASSERT_EQ(stops, 1);
    connector->setState(VpnConnectorState{.state = VpnState::stopped});
    ASSERT_EQ(status(), StartButtonStatus::idle);

    press();
    ASSERT_EQ(started.size(), 1u);
    heldStop->complete(true);
    processEvents();
    EXPECT_EQ(status(), StartButtonStatus::connecting);
    EXPECT_TRUE(visible->state().isLoading);
}

// No server at all: the failed connection is reported, the button is idle again and the caller
// shows the servers.
TEST_F(StartButtonNotifierTest, NoServerReturnsToIdleAndCallsBack) {
    press();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(failedEvents, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].vpn);
    EXPECT_EQ(status(), StartButtonStatus::idle);
    EXPECT_EQ(noServerCalls, 1);
}

// A press during the search cancels: the search's server is never started.
TEST_F(StartButtonNotifierTest, CancelDuringTheSearchStartsNothing) {
    heldSearch.emplace();
    press();
    EXPECT_EQ(status(), StartButtonStatus::connecting);
    press();
    EXPECT_TRUE(notifier->cancelRequested());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(status(), StartButtonStatus::idle);
    heldSearch->complete(StartButtonNotifier::Choice{.vpn = server("9")});
    processEvents();
    EXPECT_TRUE(started.empty());
}

// A press after the start was asked for: the connection that comes up later is stopped again.
TEST_F(StartButtonNotifierTest, CancelAfterTheStartStopsOnceStartedIsSeen) {
    chosenAgo(server("7"), std::chrono::seconds(1));
    press();
    ASSERT_EQ(started.size(), 1u);
    press();
    EXPECT_EQ(stops, 1);
    connector->setState(VpnConnectorState{.state = VpnState::started});
    processEvents();
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(status(), StartButtonStatus::idle);
}

// VPN mode without rights: declining changes nothing; accepting stores proxy mode and goes on.
TEST_F(StartButtonNotifierTest, AdministratorDialogDecidesThePress) {
    hasRights = false;
    chosenAgo(server("7"), std::chrono::seconds(1));
    press();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(modeChanges, 0);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(status(), StartButtonStatus::idle);

    acceptsProxy = true;
    press();
    EXPECT_EQ(modeChanges, 1);
    EXPECT_EQ(started.size(), 1u);
}

// While the core is on its way up the button shows connecting and nothing more is started.
TEST_F(StartButtonNotifierTest, PressWhileStartingStartsNothing) {
    connector->setState(VpnConnectorState{.state = VpnState::starting});
    chosenAgo(server("7"), std::chrono::seconds(1));
    press();
    EXPECT_EQ(status(), StartButtonStatus::connecting);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(ads, 0);
}

// A connected press stops; a failing search never leaves the button connecting.
TEST_F(StartButtonNotifierTest, StopWhenConnectedAndIdleAfterAFailedSearch) {
    visible->setState({.status = StartButtonStatus::connected});
    press();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(status(), StartButtonStatus::idle);

    searchFails = true;
    press();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(status(), StartButtonStatus::idle);
    EXPECT_FALSE(visible->state().isLoading);
}

// A second press while the first still waits for the rights check would also see the button idle;
// it does nothing, so one connection is started.
TEST_F(StartButtonNotifierTest, PressWhileAnEarlierPressIsCheckedDoesNothing) {
    chosenAgo(server("7"), std::chrono::seconds(1));
    heldRights.emplace();
    press();
    press();
    EXPECT_EQ(rightsChecks, 1);
    heldRights->complete(true);
    processEvents();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(status(), StartButtonStatus::connecting);

    heldRights.reset();
    press();  // now a cancel
    EXPECT_EQ(rightsChecks, 2);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(status(), StartButtonStatus::idle);
}

// Whichever step throws, the button ends idle and not loading, ready for the next press.
TEST_F(StartButtonNotifierTest, AFailingStepNeverLeavesTheButtonBusy) {
    struct Case {
        Step step;
        StartButtonStatus before;
        bool reconnect;
    };
    const Case cases[] = {
        {Step::search, StartButtonStatus::idle, false},
        {Step::start, StartButtonStatus::idle, false},
        {Step::stop, StartButtonStatus::connected, false},
        {Step::stop, StartButtonStatus::connected, true},
    };
    for (const Case& c : cases) {
        failing = c.step;
        chosenAgo(server("7"), std::chrono::seconds(c.step == Step::search ? 120 : 1));
        visible->setState({.status = c.before});
        if (c.reconnect) {
            spawnGuarded(notifier->changeVPNTrigger(current->state()));
            processEvents();
        } else {
            press();
        }
        EXPECT_EQ(visible->state(), StartButtonState{})
            << static_cast<int>(c.step) << " " << c.reconnect;
    }
    failing = Step::none;
    press();
    EXPECT_EQ(status(), StartButtonStatus::connecting);
}

// The visible state belongs to the container of the run: a second run (a test's container) starts
// idle whatever the first one showed, and within a run everyone follows the same holder.
TEST(StartButtonStateProviderTest, EachRunHasItsOwnVisibleState) {
    ProviderContainer first;
    ProviderContainer second;
    first.read(startButtonStateProvider)->setState({.status = StartButtonStatus::connected});
    EXPECT_EQ(first.read(startButtonStateProvider)->state().status, StartButtonStatus::connected);
    EXPECT_EQ(second.read(startButtonStateProvider)->state(), StartButtonState{});
}
