#include "feature/home/ui/main_tab.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/repository/dao/vpn_dao.h"
#include "feature/connection/connector_test_bed.h"
#include "feature/start_button/ui/start_button.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_vpn_channel.h"
#include "support/event_loop.h"
#include "view/view_test_window.h"

namespace {

using namespace std::chrono_literals;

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

// The main tab over a connector on the test clock, whose core answers as the core host does: no
// connection before a start or after a stop, the test's answer in between.
class MainTabLiveTest : public ::testing::Test {
protected:
    MainTabLiveTest() {
        installTheme();
        m_channel->setHandler("startVpn", [this](const VpnChannel::Arguments&) {
            m_running = true;
            return QVariant(QStringLiteral("starting"));
        });
        m_channel->setHandler("stopVpn", [this](const VpnChannel::Arguments&) {
            m_running = false;
            return QVariant(QStringLiteral("stopped"));
        });
        m_channel->setHandler("connectedVpn", [this](const VpnChannel::Arguments&) {
            return QVariant(m_running ? m_coreAnswer : QStringLiteral("disconnected"));
        });
        m_bed.preferences().setCurrentVpnId("server-1");
        m_connector = m_bed.makeNotifier();
        m_tab = new MainTab(m_current, m_connector, buttonState(), m_bed.clock(), m_window.get());
        m_tab->setGeometry(m_window->rect());
        m_tab->show();
        processEvents();
    }

    ~MainTabLiveTest() override {
        delete m_tab;
        m_connector.reset();
        m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
        processEvents();
    }

    // Starts the current server and lets the first poll see the core up.
    void connect() {
        ASSERT_TRUE(runTask(m_connector->start(m_current->state(), SettingsState())));
        m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
        processEvents();
        ASSERT_EQ(m_connector->state().state, VpnState::started);
    }

    std::shared_ptr<FakeVpnChannel> m_channel = std::make_shared<FakeVpnChannel>();
    bool m_running = false;
    // What a running core says of its connection.
    QString m_coreAnswer = QStringLiteral("connected");
    ConnectorTestBed m_bed{m_channel};
    std::shared_ptr<VpnConnectorNotifier> m_connector;
    std::shared_ptr<StateController<CurrentVpnState>> m_current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{.vpn = storedServer()});
    std::unique_ptr<QWidget> m_window = makeThemedWindow({800, 700});
    MainTab* m_tab = nullptr;
};

// The bottom block over a real connection on the test clock: the duration grows with the clock
// once the core is up, and the rates are the core's figures for the followed server while it is
// connected ("N/A" before the first), "-" while there is no connection.
TEST_F(MainTabLiveTest, DurationGrowsOnTheClockAndRatesFollowTheCore) {
    EXPECT_TRUE(m_tab->figures()->isVisibleTo(m_tab));
    EXPECT_EQ(m_tab->durationText(), QStringLiteral("00:00:00"));
    EXPECT_EQ(m_tab->downloadText(), QStringLiteral("-"));

    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(m_tab->downloadText(), QStringLiteral("N/A"));
    // The duration counts from the poll that saw the core up.
    for (int second = 1; second <= 3; ++second) {
        m_bed.clock().advance(1s);
        processEvents();
    }
    EXPECT_EQ(m_tab->durationText(), QStringLiteral("00:00:03"));
    m_bed.clock().advance(58s);
    processEvents();
    EXPECT_EQ(m_tab->durationText(), QStringLiteral("00:01:01"));

    m_bed.sendStatistic({.id = "server-1", .currentDownLink = 1536, .currentUpLink = 2048});
    processEvents();
    EXPECT_EQ(m_tab->downloadText(), QStringLiteral("1.5 KB/s"));
    EXPECT_EQ(m_tab->uploadText(), QStringLiteral("2.0 KB/s"));

    runTask(m_connector->stop());
    processEvents();
    EXPECT_EQ(m_tab->downloadText(), QStringLiteral("-"));
    EXPECT_EQ(m_tab->uploadText(), QStringLiteral("-"));
}

// A connection whose traffic stops: the core answers "lost", and the tab says so, naming the
// server, where it said "Connected", until traffic passes again. Before any connection it says
// neither.
TEST_F(MainTabLiveTest, ALostConnectionIsNamedInPlaceOfConnected) {
    const auto& texts = InterfaceLanguage::texts();
    EXPECT_EQ(m_tab->connectionCaption(), texts.notConnected());
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("127.0.0.1:1080"));
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(m_tab->connectionCaption(), texts.connected());

    m_coreAnswer = QStringLiteral("lost");
    m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_TRUE(m_connector->state().connectionLost);
    EXPECT_EQ(m_connector->state().state, VpnState::lost);
    EXPECT_EQ(m_tab->connectionCaption(), texts.connectionLost());
    EXPECT_EQ(m_tab->statusText(), texts.connectionLostOn(QStringLiteral("127.0.0.1:1080")));

    m_coreAnswer = QStringLiteral("connected");
    m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_FALSE(m_connector->state().connectionLost);
    EXPECT_EQ(m_tab->connectionCaption(), texts.connected());
}

// The card names the server by its remark when it has one, else by its address and port.
TEST_F(MainTabLiveTest, TheCardNamesTheServerInUse) {
    Vpn named = storedServer();
    named.remark = "Office";
    m_current->setState(CurrentVpnState{.vpn = named});
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("Office"));
    Vpn ipv6 = storedServer();
    ipv6.ip = "2001:db8::1";
    m_current->setState(CurrentVpnState{.vpn = ipv6});
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("[2001:db8::1]:1080"));
}

// The core moves a lost connection to another server: the name of the current server may change
// first (its report comes on its own), but the card keeps naming the lost server as long as the
// tab calls it lost, and the switch moves the card, the caption and the status line at once; the
// line that told the loss goes with it rather than fading out with another text.
TEST_F(MainTabLiveTest, ASwitchMovesTheCardAndTheStateTogether) {
    const auto& texts = InterfaceLanguage::texts();
    Vpn second = storedServer();
    second.id = "server-2";
    second.remark = "Second";
    m_bed.database().vpnDao().upsert(second);
    ASSERT_NO_FATAL_FAILURE(connect());
    m_coreAnswer = QStringLiteral("lost");
    m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    ASSERT_EQ(m_tab->connectionCaption(), texts.connectionLost());
    // The line fades in.
    ASSERT_TRUE(runUntil([&] { return m_tab->statusLineShown(); }));

    m_current->setState(CurrentVpnState{.vpn = second});
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("127.0.0.1:1080"));
    EXPECT_EQ(m_tab->statusText(), texts.connectionLostOn(QStringLiteral("127.0.0.1:1080")));

    m_bed.reportSwitch("server-1", "server-2");
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("Second"));
    EXPECT_EQ(m_tab->connectionCaption(), texts.connected());
    EXPECT_FALSE(m_tab->statusLineShown());
    EXPECT_TRUE(m_tab->startButton()->showsFullRing());
    // The new server's core, its first check on the way.
    m_coreAnswer = QStringLiteral("starting");
    m_bed.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("Second"));
    EXPECT_EQ(m_tab->connectionCaption(), texts.connected());

    // After the end of the connection the card shows the server the next start uses.
    m_current->setState(CurrentVpnState{.vpn = storedServer()});
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("Second"));
    runTask(m_connector->stop());
    processEvents();
    EXPECT_EQ(m_tab->serverName(), QStringLiteral("127.0.0.1:1080"));
}
