#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "platform/fake/fake_vpn_channel.h"
#include "shared_channel/channel_error.h"
#include "support/event_loop.h"
#include "support/file_writes.h"
#include "support/log_capture.h"

#include "connector_test_bed.h"

namespace {

using namespace std::chrono_literals;

Vpn storedServer() {
    return Vpn{.ip = "127.0.0.1",
               .port = 1080,
               .config = R"({"protocol":"socks","address":"127.0.0.1","port":"1080"})",
               .id = std::string("server-1"),
               .protocol = VPNProtocol::socks};
}

CurrentVpnState current() {
    return CurrentVpnState{
        .vpn = storedServer(),
        .vpnStatus = VpnStatus{.yourSpeed = 120.0, .id = std::string("server-1")}};
}

SettingsState proxySettings() {
    return SettingsState().copyWith({.username = std::optional<std::string>("local-user"),
                                     .password = std::optional<std::string>("local-secret"),
                                     .httpProxyPort = "10811",
                                     .mode = ConnectionMode::proxy});
}

class VpnConnectorNotifierTest : public ::testing::Test {
protected:
    VpnConnectorNotifierTest() {
        m_channel->setHandler("connectedVpn", [this](const VpnChannel::Arguments&) {
            if (m_pollFails) {
                throw ChannelError("core unreachable");
            }
            return QVariant(QString::fromStdString(m_coreAnswer));
        });
        m_channel->setAnswer("startVpn", QStringLiteral("starting"));
        m_channel->setAnswer("stopVpn", QStringLiteral("stopped"));
    }

    // The notifier's timers wake once more and end, so that nothing waits on the clock after the
    // test.
    ~VpnConnectorNotifierTest() override {
        m_notifier.reset();
        m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
        processEvents();
    }

    // Builds the notifier and lets its first poll run.
    void build() {
        m_notifier = m_bed.makeNotifier();
        m_statusChanges =
            m_bed.status->listen([this](const VPNConnectionStatus&) { ++m_published; });
        processEvents();
    }

    void advance(std::chrono::milliseconds step) {
        m_bed.clock().advance(step);
        processEvents();
    }

    VpnState state() const { return m_notifier->state().state; }
    std::size_t calls(const std::string& method) const { return m_channel->callsOf(method).size(); }

    std::shared_ptr<FakeVpnChannel> m_channel = std::make_shared<FakeVpnChannel>();
    ConnectorTestBed m_bed{m_channel};
    std::string m_coreAnswer = "stopped";
    bool m_pollFails = false;
    std::unique_ptr<VpnConnectorNotifier> m_notifier;
    Subscription m_statusChanges;
    int m_published = 0;
};

TEST_F(VpnConnectorNotifierTest, AMinuteOfIdlePollsWritesNoPreferences) {
    build();
    FileWrites writes(m_bed.preferenceFile());
    for (int poll = 0; poll < 30; ++poll) {
        advance(VpnConnectorNotifier::pollInterval);
    }
    EXPECT_EQ(calls("connectedVpn"), 31u);
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(writes.count(), 0);

    // A connection is a change, and so is its end.
    m_coreAnswer = "connected";
    advance(VpnConnectorNotifier::pollInterval);
    ASSERT_EQ(state(), VpnState::started);
    EXPECT_GT(writes.count(), 0);
    const int whileConnected = writes.count();
    advance(VpnConnectorNotifier::pollInterval);
    EXPECT_EQ(writes.count(), whileConnected);
}

TEST_F(VpnConnectorNotifierTest, ACoreThatComesUpAfterSevenSecondsIsStartedAtTheNextPoll) {
    build();
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    EXPECT_EQ(state(), VpnState::starting);
    EXPECT_EQ(m_bed.systemProxy->port(), 10811);
    const int publishedAtStart = m_published;

    advance(2s);
    advance(2s);
    EXPECT_EQ(state(), VpnState::starting);
    EXPECT_EQ(calls("connectedVpn"), 3u);  // the first poll, and one at each young one
    EXPECT_EQ(m_published, publishedAtStart) << "young polls publish nothing";

    advance(2s);  // 6 s: past the grace
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_notifier->state().notificationId, std::nullopt);
    EXPECT_EQ(m_bed.preferences().getLastNotificationId(), std::nullopt);
    EXPECT_EQ(m_bed.preferences().getLastVPNConnectionDate(), std::nullopt);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt) << "no proxy pointing at a dead port";
    EXPECT_TRUE(m_bed.pushedEvents.empty());

    m_coreAnswer = "connected";
    advance(2s);  // 8 s
    EXPECT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_notifier->state().notificationId, 4711);
    EXPECT_EQ(m_bed.preferences().getLastNotificationId(), 4711);
    const auto connectedAt = DateTime::fromClock(m_bed.clock().now());
    EXPECT_EQ(m_notifier->state().connectionDateTime, connectedAt);
    EXPECT_EQ(m_bed.preferences().getLastVPNConnectionDate(), connectedAt.millisecondsSinceEpoch());
    EXPECT_EQ(m_bed.systemProxy->port(), 10811) << "set again once the core is up";
    EXPECT_EQ(m_bed.status->state(), (VPNConnectionStatus{true, 10810}));

    ASSERT_EQ(m_bed.pushedEvents.size(), 1u);
    const Json& event = m_bed.pushedEvents.front();
    EXPECT_EQ(event["action"], "startVpn");
    EXPECT_EQ(event["is_connected"], 1);
    EXPECT_EQ(event["app_version"], "1.2.3");
    EXPECT_EQ(event["device_info"], "Test OS 1.0, Test Machine");
    EXPECT_EQ(Json::parse(event["vpn_server"].get<std::string>()),
              Json::parse(R"({"ip":"127.0.0.1","port":1080,"speed":120.0,"id":"server-1"})"));
    const std::string settings = event["settings"].get<std::string>();
    EXPECT_EQ(settings.find("local-user"), std::string::npos);
    EXPECT_EQ(settings.find("local-secret"), std::string::npos);
    EXPECT_EQ(Json::parse(settings)["httpProxyPort"], "10811");

    advance(2s);
    advance(1s);
    EXPECT_EQ(m_bed.pushedEvents.size(), 1u);
    EXPECT_EQ(m_notifier->state().durationTime(), "00:00:03");
}

// A core that runs but whose first check has not ended ("starting") is on its way, also past the
// grace: the connection stays starting with the desktop pointed at it, and is started when the
// check passes.
TEST_F(VpnConnectorNotifierTest, ACoreUpButNotYetCheckedStaysStartingPastTheGrace) {
    build();
    m_coreAnswer = "starting";
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    advance(VpnConnectorNotifier::startGrace + 6s);
    EXPECT_EQ(state(), VpnState::starting);
    EXPECT_FALSE(m_notifier->state().connectionLost);
    EXPECT_EQ(m_bed.systemProxy->port(), 10811);
    EXPECT_FALSE(m_bed.status->state().isConnected);
    m_coreAnswer = "connected";
    advance(2s);
    EXPECT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_bed.pushedEvents.size(), 1u);
}

TEST_F(VpnConnectorNotifierTest, StartSendsTheSettingsAndTheConfigurationToTheCore) {
    build();
    EXPECT_FALSE(runTask(m_notifier->start(CurrentVpnState{}, proxySettings())));
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(calls("startVpn"), 0u);

    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    ASSERT_EQ(m_bed.sentVariables.size(), 1u);
    EXPECT_EQ(m_bed.sentVariables[0]["name"], "settings");
    const auto arguments = m_channel->callsOf("startVpn").at(0).arguments;
    EXPECT_EQ(arguments.at("setting"), m_bed.sentVariables[0]["value"]);
    EXPECT_EQ(arguments.at("vpnId"), "server-1");
    EXPECT_EQ(arguments.at("tagBound"), "proxy");
    EXPECT_EQ(arguments.at("autoSwitch"), "1");
    EXPECT_EQ(Json::parse(arguments.at("config"))["outbounds"][0]["tag"], "proxy");
}

TEST_F(VpnConnectorNotifierTest, ARestartWhileConnectedKeepsIdAndDateAndPushesNothing) {
    const DateTime connectedAt = DateTime::fromSecondsSinceEpoch(1'699'990'000);
    m_bed.preferences().setLastNotificationId(123);
    m_bed.preferences().setLastVPNConnectionDate(connectedAt.millisecondsSinceEpoch());
    m_coreAnswer = "connected";
    build();

    EXPECT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_notifier->state().notificationId, 123);
    EXPECT_EQ(m_notifier->state().connectionDateTime, connectedAt);
    EXPECT_TRUE(m_bed.pushedEvents.empty());
    EXPECT_TRUE(m_bed.systemProxy->requests().empty());
    advance(1s);
    EXPECT_EQ(m_notifier->state().duration, m_bed.clock().now() - connectedAt.instant());
}

TEST_F(VpnConnectorNotifierTest, OnlyTheFollowedServersStatisticsSetTheRates) {
    m_bed.preferences().setCurrentVpnId("server-1");
    build();
    advance(1s);
    m_bed.sendStatistic({.id = "another", .currentDownLink = 5000, .currentUpLink = 5000});
    EXPECT_EQ(m_notifier->state().downStreamSpeed, std::nullopt);
    EXPECT_EQ(m_notifier->state().upStreamSpeed, std::nullopt);

    m_bed.sendStatistic({.id = "server-1", .currentDownLink = 1536});
    EXPECT_EQ(m_notifier->state().downStreamSpeed, 1536.0);
    EXPECT_EQ(m_notifier->state().upStreamSpeed, 0.0);
}

TEST_F(VpnConnectorNotifierTest, LosingTheNetworkStopsOnlyAStartedConnection) {
    build();
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    m_bed.connectivity->setTypes({ConnectionType::None});
    processEvents();
    EXPECT_EQ(state(), VpnState::starting);
    EXPECT_EQ(calls("stopVpn"), 0u);

    m_bed.connectivity->setTypes({ConnectionType::Wifi});
    m_coreAnswer = "connected";
    advance(2s);
    ASSERT_EQ(state(), VpnState::started);
    m_bed.connectivity->setTypes({ConnectionType::None});
    processEvents();
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(calls("stopVpn"), 1u);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);
}

// A server that carries nothing while its core runs on: lost, with the desktop still pointed at
// the core (the user's traffic does not go out around the server), not connected for the rest of
// the application, started again when traffic passes, and ended by a stop. A start that never
// comes up but whose core runs is lost the same way, not stopped with the core left running.
TEST_F(VpnConnectorNotifierTest, ALostConnectionKeepsItsCoreAndDesktopProxyUntilStopped) {
    build();
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    m_coreAnswer = "connected";
    advance(2s);
    ASSERT_EQ(state(), VpnState::started);
    const auto pushed = m_bed.pushedEvents.size();

    m_coreAnswer = "lost";
    advance(2s);
    EXPECT_EQ(state(), VpnState::lost);
    EXPECT_TRUE(m_notifier->state().connectionLost);
    EXPECT_EQ(m_bed.systemProxy->port(), 10811);
    EXPECT_FALSE(m_bed.status->state().isConnected);
    EXPECT_EQ(calls("stopVpn"), 0u);

    m_coreAnswer = "connected";
    advance(2s);
    EXPECT_EQ(state(), VpnState::started);
    EXPECT_FALSE(m_notifier->state().connectionLost);
    EXPECT_EQ(m_bed.pushedEvents.size(), pushed);

    m_coreAnswer = "lost";
    advance(2s);
    ASSERT_EQ(state(), VpnState::lost);
    runTask(m_notifier->stop());
    EXPECT_EQ(calls("stopVpn"), 1u);
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_FALSE(m_notifier->state().connectionLost);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);

    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    advance(VpnConnectorNotifier::startGrace + 2s);
    EXPECT_EQ(state(), VpnState::lost);
    EXPECT_EQ(m_bed.systemProxy->port(), 10811);
}

// The core moves a lost connection to another server: the connection's server and its state are
// one change, so no state names the one server with the other's state. While the core replaces
// the lost server's core the connection stays lost; the new server (one the core found answering)
// is connected at once, with the desktop still pointed at the core, also while the new core's
// first check is on its way, and is never called lost. Reports of another connection, of none
// answering, or after a stop change nothing.
TEST_F(VpnConnectorNotifierTest, ASwitchMovesTheServerAndTheStateInOneChange) {
    Vpn second = storedServer();
    second.id = "server-2";
    second.port = 1081;
    second.remark = "Second";
    m_bed.database().vpnDao().upsert(second);
    build();
    std::vector<VpnConnectorState> changes;
    const Subscription recording =
        m_notifier->listen([&](const VpnConnectorState& s) { changes.push_back(s); });
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    m_coreAnswer = "connected";
    advance(2s);
    ASSERT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_notifier->state().server->id, "server-1");
    m_coreAnswer = "lost";
    advance(2s);
    ASSERT_EQ(state(), VpnState::lost);

    // The new server's core has started before the report comes.
    m_coreAnswer = "starting";
    advance(2s);
    EXPECT_EQ(state(), VpnState::lost);
    const std::size_t before = changes.size();
    m_bed.reportSwitch("server-1", "server-2");
    ASSERT_EQ(changes.size(), before + 1);
    EXPECT_EQ(changes.back().state, VpnState::started);
    EXPECT_FALSE(changes.back().connectionLost);
    EXPECT_EQ(changes.back().server->remark, "Second");
    EXPECT_TRUE(m_bed.status->state().isConnected);
    advance(VpnConnectorNotifier::startGrace + 4s);
    EXPECT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_bed.systemProxy->port(), 10811);
    m_coreAnswer = "connected";
    advance(2s);
    EXPECT_EQ(state(), VpnState::started);
    EXPECT_EQ(m_notifier->state().server->id, "server-2");
    EXPECT_EQ(calls("stopVpn"), 0u);
    for (const VpnConnectorState& change : changes) {
        ASSERT_TRUE(change.server) << change.toString();
        if (change.server->id == second.id) {
            EXPECT_FALSE(change.connectionLost) << change.toString();
        } else {
            EXPECT_NE(change.state, VpnState::stopped) << change.toString();
        }
    }

    const VpnConnectorState switched = m_notifier->state();
    m_bed.reportSwitch("server-1", "server-3");
    m_bed.reportSwitch("server-2", "");
    EXPECT_EQ(m_notifier->state(), switched);
    runTask(m_notifier->stop());
    m_bed.reportSwitch("server-2", "server-1");
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_notifier->state().server->id, "server-2");
}

// The check sites go to the core with the start.
TEST_F(VpnConnectorNotifierTest, TheCheckSitesGoWithTheStart) {
    m_bed.checkSites = {"http://one.test/", "http://two.test/generate_204"};
    build();
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    const auto starts = m_channel->callsOf("startVpn");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arguments.at("checkSites"),
              R"(["http://one.test/","http://two.test/generate_204"])");
}

TEST_F(VpnConnectorNotifierTest, TheSystemProxyIsClearedWheneverTheCoreIsGone) {
    build();
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    m_coreAnswer = "connected";
    advance(2s);
    ASSERT_EQ(m_bed.systemProxy->port(), 10811);

    // The core died: the next poll sees it.
    m_coreAnswer = "stopped";
    advance(2s);
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);

    // Seen up again without a new start: the proxy returns, and the event of the start was
    // pushed already.
    m_coreAnswer = "connected";
    advance(2s);
    ASSERT_EQ(m_bed.systemProxy->port(), 10811);
    ASSERT_EQ(m_bed.pushedEvents.size(), 2u);
    EXPECT_EQ(m_bed.pushedEvents[1], (Json{{"is_connected", 1}}));

    // A failed poll counts as stopped too.
    m_pollFails = true;
    advance(2s);
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);
    EXPECT_EQ(m_bed.status->state().isConnected, false);

    // A stop that the core refuses still clears it.
    m_pollFails = false;
    advance(2s);
    ASSERT_EQ(m_bed.systemProxy->port(), 10811);
    m_channel->setFailure("stopVpn", "no core");
    runTask(m_notifier->stop());
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);
}

TEST_F(VpnConnectorNotifierTest, ARefusedStartLeavesTheProxyAloneUntilTheCoreIsSeenUp) {
    build();
    m_channel->setFailure("startVpn", "refused");
    ASSERT_TRUE(runTask(m_notifier->start(current(), proxySettings())));
    EXPECT_EQ(state(), VpnState::starting);
    EXPECT_TRUE(m_bed.systemProxy->requests().empty());

    advance(6s);
    EXPECT_EQ(state(), VpnState::stopped);
    EXPECT_EQ(m_bed.systemProxy->port(), std::nullopt);
}

// Holds every connectedVpn answer until the test releases it, as a slow core would.
class SlowChannel final : public VpnChannel {
public:
    QCoro::Task<QVariant> invoke(std::string method, Arguments) override {
        if (method != "connectedVpn") {
            co_return QVariant();
        }
        ++polls;
        if (!holding) {
            co_return QVariant(QStringLiteral("stopped"));
        }
        auto& answer = *pending.emplace_back(std::make_unique<Completer<QString>>());
        co_return QVariant(co_await answer.future());
    }
    bool holding = false;
    int polls = 0;
    std::vector<std::unique_ptr<Completer<QString>>> pending;
};

TEST(VpnConnectorNotifierSlowCore, APollIsSkippedWhileThePreviousOneWaits) {
    const auto channel = std::make_shared<SlowChannel>();
    ConnectorTestBed bed(channel);
    auto notifier = bed.makeNotifier();
    processEvents();
    ASSERT_EQ(channel->polls, 1);
    channel->holding = true;
    bed.clock().advance(2s);
    processEvents();
    ASSERT_EQ(channel->polls, 2);  // waiting for the core
    bed.clock().advance(2s);
    processEvents();
    EXPECT_EQ(channel->polls, 2);

    channel->pending.back()->complete(QStringLiteral("connected"));
    processEvents();
    EXPECT_EQ(notifier->state().state, VpnState::started);
    bed.clock().advance(2s);
    processEvents();
    EXPECT_EQ(channel->polls, 3);
    channel->pending.back()->complete(QStringLiteral("connected"));
    processEvents();
    notifier.reset();
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
}

// An answer that the core gives about a connection that was stopped or moved meanwhile is not
// taken for the next: a "connected" asked before a stop does not bring the stopped connection
// back, and a "disconnected" asked while the lost server's core was replaced does not end the
// connection to the next server.
TEST(VpnConnectorNotifierSlowCore, AnAnswerAskedBeforeAStopOrASwitchIsDropped) {
    const auto channel = std::make_shared<SlowChannel>();
    ConnectorTestBed bed(channel);
    Vpn next{.ip = "127.0.0.1", .port = 1081, .id = std::string("server-2")};
    bed.database().vpnDao().upsert(next);
    auto notifier = bed.makeNotifier();
    processEvents();
    // One poll with the core's answer (a young start's poll asks twice).
    const auto poll = [&](const char* answer) {
        channel->holding = true;
        std::size_t answered = channel->pending.size();
        bed.clock().advance(2s);
        processEvents();
        for (int question = 0; question < 2 && answered < channel->pending.size(); ++question) {
            channel->pending[answered++]->complete(QString::fromLatin1(answer));
            processEvents();
        }
    };
    const auto holdPoll = [&] {
        channel->holding = true;
        bed.clock().advance(2s);
        processEvents();
    };
    ASSERT_TRUE(runTask(notifier->start(current(), proxySettings())));
    poll("connected");
    ASSERT_EQ(notifier->state().state, VpnState::started);

    holdPoll();
    runTask(notifier->stop());
    channel->pending.back()->complete(QStringLiteral("connected"));
    processEvents();
    EXPECT_EQ(notifier->state().state, VpnState::stopped);
    EXPECT_EQ(bed.systemProxy->port(), std::nullopt);

    ASSERT_TRUE(runTask(notifier->start(current(), proxySettings())));
    poll("connected");
    poll("lost");
    ASSERT_EQ(notifier->state().state, VpnState::lost);
    holdPoll();
    bed.reportSwitch("server-1", "server-2");
    channel->pending.back()->complete(QStringLiteral("disconnected"));
    processEvents();
    EXPECT_EQ(notifier->state().state, VpnState::started);
    EXPECT_EQ(notifier->state().server->id, "server-2");
    EXPECT_EQ(bed.systemProxy->port(), 10811);

    poll("connected");
    EXPECT_EQ(notifier->state().state, VpnState::started);
    notifier.reset();
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
}

// Holds the core's answer to a stop until the test releases it, as a core slow to end does; polls
// get the answer the test sets.
class SlowStopChannel final : public VpnChannel {
public:
    QCoro::Task<QVariant> invoke(std::string method, Arguments) override {
        if (method == "connectedVpn") {
            co_return QVariant(QString::fromStdString(poll));
        }
        if (method != "stopVpn") {
            co_return QVariant(QStringLiteral("starting"));
        }
        co_return QVariant(co_await stopAnswer.future());
    }
    std::string poll = "stopped";
    Completer<QString> stopAnswer;
};

// Start pressed again while the core was still being stopped: the stop's late end is not taken for
// the new connection's, which the window would show stopped while its core runs (and, once the
// core finds the server failing, lost with a start button that starts yet another core).
TEST(VpnConnectorNotifierSlowCore, AStopThatAStartOvertookLeavesTheStartItsConnection) {
    const auto channel = std::make_shared<SlowStopChannel>();
    ConnectorTestBed bed(channel);
    auto notifier = bed.makeNotifier();
    processEvents();
    ASSERT_TRUE(runTask(notifier->start(current(), proxySettings())));
    channel->poll = "connected";
    bed.clock().advance(2s);
    processEvents();
    ASSERT_EQ(notifier->state().state, VpnState::started);

    auto stopping = notifier->stop();
    // The core is gone already while its stop has not answered.
    channel->poll = "disconnected";
    bed.clock().advance(2s);
    processEvents();
    ASSERT_TRUE(runTask(notifier->start(current(), proxySettings())));
    ASSERT_EQ(notifier->state().state, VpnState::starting);
    channel->stopAnswer.complete(QStringLiteral("stopped"));
    runTask(std::move(stopping));
    EXPECT_EQ(notifier->state().state, VpnState::starting);

    // The new core finds its server failing: the connection is lost, not stopped.
    channel->poll = "lost";
    bed.clock().advance(VpnConnectorNotifier::startGrace + VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_EQ(notifier->state().state, VpnState::lost);
    EXPECT_TRUE(notifier->state().connectionLost);
    EXPECT_EQ(bed.systemProxy->port(), 10811);
    notifier.reset();
    bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
}

}  // namespace

// A connection event that cannot be made or handed on is logged and reported, and the request
// goes on without it.
TEST_F(VpnConnectorNotifierTest, AFailingConnectionEventIsReported) {
    struct ThrowingDevice final : DeviceInformation {
        QCoro::Task<DeviceDescription> describe() override {
            throw std::runtime_error("no device description");
            co_return DeviceDescription{};
        }
    };
    struct Case {
        const char* name;
        bool deviceFails;
        std::string report;
    };
    for (const Case& c :
         {Case{"made", true, "Error in createConnectionEventLog: no device description."},
          Case{"handed on", false, "Error in trackConnectionEvent: push refused."}}) {
        SCOPED_TRACE(c.name);
        ConnectorTestBed bed(std::make_shared<FakeVpnChannel>());
        if (c.deviceFails) {
            bed.device = std::make_shared<ThrowingDevice>();
        } else {
            bed.trackEvent = [](Json) { throw std::runtime_error("push refused"); };
        }
        LogCapture logs;
        auto notifier = bed.makeNotifier();
        runTask(notifier->pushFailedConnection(proxySettings()));
        processEvents();
        EXPECT_TRUE(bed.pushedEvents.empty());
        ASSERT_EQ(bed.crashReporter->reports().size(), 1u);
        EXPECT_EQ(bed.crashReporter->reports()[0].error, c.report);
        // The log line is the report without its lead-in and full stop.
        const std::string line = c.report.substr(9, c.report.size() - 10);
        EXPECT_EQ(logs.matching(LogLevel::Fine, line).size(), 1u) << logs.dump();
        notifier.reset();
        processEvents();
    }
}

// A connect request that found no server pushes one failed event without a server, and still
// keeps the local proxy's credentials out of it.
TEST_F(VpnConnectorNotifierTest, ARequestWithoutAServerPushesOneFailedEvent) {
    build();
    runTask(m_notifier->pushFailedConnection(proxySettings()));
    ASSERT_EQ(m_bed.pushedEvents.size(), 1u);
    const Json& event = m_bed.pushedEvents[0];
    EXPECT_EQ(event["is_connected"], 0);
    EXPECT_EQ(event["vpn_server"], "");
    EXPECT_EQ(event["settings"].get<std::string>().find("local-secret"), std::string::npos);
    EXPECT_EQ(calls("startVpn"), 0u);
}
