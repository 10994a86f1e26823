// A subscription whose list server runs on loopback is updated while a connection runs through
// one of its servers: what the window says then, what a later switch says, and which server the
// next start takes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/add_server/import_test_bed.h"
#include "feature/connection/dropped_server_notice.h"
#include "feature/connection/listed_server.h"
#include "feature/connection/server_switch_announcer.h"
#include "feature/start_button/start_button_notifier.h"
#include "feature/subscription/subscription_notifier.h"
#include "platform/fake/fake_vpn_channel.h"
#include "support/event_loop.h"
#include "support/recording_messenger.h"

#include "connector_test_bed.h"

namespace {

using namespace std::chrono_literals;

SettingsState updateProxySettings() {
    return SettingsState().copyWith({.httpProxyPort = "10811", .mode = ConnectionMode::proxy});
}

// The list server and the subscription over it, the connection through a fake core over the
// same servers, the window's messages and the start button's logic.
class ServerInUseUpdate : public ::testing::Test {
protected:
    ServerInUseUpdate() {
        m_key->attach(m_messenger);
        m_channel->setHandler("connectedVpn", [this](const VpnChannel::Arguments&) {
            return QVariant(QString::fromStdString(m_coreAnswer));
        });
        m_channel->setAnswer("startVpn", QStringLiteral("starting"));
        m_channel->setAnswer("stopVpn", QStringLiteral("stopped"));
        m_core.servers = &m_lists.db.db();
        m_connector = m_core.makeNotifier();
        m_notice = std::make_unique<DroppedServerNotice>(DroppedServerNotice::Dependencies{
            .connection = m_connector,
            .database = m_lists.database(),
            .clientId = testClient,
            .messenger = m_key,
            .onDropped = [this](const Vpn& dropped) { m_dropped.push_back(dropped.id); },
        });
        m_announcer = std::make_unique<ServerSwitchAnnouncer>(ServerSwitchAnnouncer::Dependencies{
            .listenToVariables =
                [this](std::function<void(const Variable&)> listener) {
                    return m_core.listenToVariables(std::move(listener));
                },
            .findServer = [this](std::string id) -> QCoro::Task<std::optional<Vpn>> {
                co_return m_lists.db->vpnDao().watchVpn(id).fetch();
            },
            .serverUsed = [this](const std::string& id) { return m_connector->serverUsed(id); },
            .messenger = m_key,
        });
        processEvents();
    }

    ~ServerInUseUpdate() override {
        m_key->detach(m_messenger);
        m_announcer.reset();
        m_notice.reset();
        m_connector.reset();
        m_core.clock().advance(VpnConnectorNotifier::pollInterval);
        processEvents();
    }

    // The subscription "Provider" of the list server, updated once with `links`.
    void subscribe(const std::string& links) {
        m_lists.serveList("/sub", QByteArray::fromStdString(links));
        m_subscription = Model::Subscription{.url = m_lists.listUrl("/sub"),
                                             .createDate = DateTime::fromSecondsSinceEpoch(1),
                                             .id = std::string("sub"),
                                             .remark = std::string("Provider")};
        m_lists.db->subscriptionDao().upsert(m_subscription);
        update(links);
    }
    void update(const std::string& links) {
        m_lists.serveList("/sub", QByteArray::fromStdString(links));
        m_lists.db.clock.advance(5min);
        runTask(m_subscriptions->update(m_subscription));
        processEvents();
    }
    std::optional<Vpn> storedWithRemark(const std::string& remark) {
        for (const auto& row : m_lists.db->vpnDao()
                                   .watchYourVpnsWithStatus(testClient, {.subscription = "sub"})
                                   .fetch()) {
            if (row.vpn.remark == remark) {
                return row.vpn;
            }
        }
        return std::nullopt;
    }

    // Connects through the server and lets the core report it up.
    void connectThrough(const Vpn& server) {
        ASSERT_TRUE(
            runTask(m_connector->start(CurrentVpnState{.vpn = server}, updateProxySettings())));
        m_coreAnswer = "connected";
        m_core.clock().advance(VpnConnectorNotifier::pollInterval);
        processEvents();
        ASSERT_EQ(m_connector->state().state, VpnState::started);
    }

    // The start button's logic over the connection, with `current` as the current server; the
    // search for the fastest server records what it was handed and answers `fastest`.
    std::unique_ptr<StartButtonNotifier> startButton(std::optional<Vpn> fastest) {
        m_fastest = std::move(fastest);
        return std::make_unique<StartButtonNotifier>(StartButtonNotifier::Dependencies{
            .current = m_current.get(),
            .connector = m_connector.get(),
            .visible = m_visible,
            .hasRightsForTheMode = []() -> QCoro::Task<bool> { co_return true; },
            .askForProxyMode = [](QObject*) -> QCoro::Task<bool> { co_return false; },
            .switchToProxyMode = []() -> QCoro::Task<void> { co_return; },
            .initializeAdsIfNeeded = []() -> QCoro::Task<void> { co_return; },
            .offerAd = [] {},
            .findFastest = [this](std::optional<StartButtonNotifier::Choice> known)
                -> QCoro::Task<std::optional<StartButtonNotifier::Choice>> {
                m_searchedFrom.push_back(known ? known->vpn.id : std::nullopt);
                if (!m_fastest) {
                    co_return std::nullopt;
                }
                co_return StartButtonNotifier::Choice{.vpn = *m_fastest};
            },
            .listedRow =
                [this](const Vpn& server) {
                    return ListedServer::rowOf(m_lists.db->vpnDao(), testClient, server);
                },
            .makeCurrent =
                [this](const StartButtonNotifier::Choice& choice) {
                    m_current->setState({.vpn = choice.vpn});
                },
            .announceSwitch = [this](const Vpn& failed,
                                     const Vpn&) { m_announcedFrom.push_back(failed.id); },
            .pushFailedConnection = []() -> QCoro::Task<void> { co_return; },
            .setNotificationContent = [](const Vpn&) -> QCoro::Task<void> { co_return; },
            .startVpn =
                [this](const CurrentVpnState& state) {
                    return m_connector->start(state, updateProxySettings());
                },
            .stopVpn = [this] { return m_connector->stop(); },
            .searchRunsForStart = [] { return false; },
            .stopSearch = [] {},
            .clientId = testClient,
            .clock = &m_core.clock(),
        });
    }
    // Stops the connection and presses Start.
    void stopAndStart(StartButtonNotifier& button) {
        m_coreAnswer = "stopped";
        runTask(m_connector->stop());
        processEvents();
        ASSERT_EQ(m_visible->state().status, StartButtonStatus::idle);
        runTask(button.trigger(nullptr, [] {}));
        processEvents();
    }
    std::string startedWith() const {
        const auto starts = m_channel->callsOf("startVpn");
        return starts.empty() ? std::string() : starts.back().arguments.at("vpnId");
    }

    ImportTestBed m_lists;
    QTemporaryDir m_folder;
    std::shared_ptr<SubscriptionNotifier> m_subscriptions = std::make_shared<SubscriptionNotifier>(
        m_lists.importer,
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
            std::make_shared<FakeDataProtection>()),
        m_lists.crashReporter);
    Model::Subscription m_subscription;
    std::shared_ptr<FakeVpnChannel> m_channel = std::make_shared<FakeVpnChannel>();
    ConnectorTestBed m_core{m_channel};
    std::string m_coreAnswer = "stopped";
    std::shared_ptr<VpnConnectorNotifier> m_connector;
    RecordingMessenger m_messenger;
    std::shared_ptr<GlobalKey<Messenger>> m_key = std::make_shared<GlobalKey<Messenger>>();
    std::unique_ptr<DroppedServerNotice> m_notice;
    std::unique_ptr<ServerSwitchAnnouncer> m_announcer;
    std::shared_ptr<StateController<CurrentVpnState>> m_current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<StartButtonState>> m_visible =
        std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    std::optional<Vpn> m_fastest;
    std::vector<std::optional<std::string>> m_searchedFrom;
    std::vector<std::optional<std::string>> m_announcedFrom;
    std::vector<std::optional<std::string>> m_dropped;
};

}  // namespace

// The update leaves the connection running and says, by name, that its server is gone; the next
// start searches as one without a chosen server, and says no switch away from a server that is in
// no list.
TEST_F(ServerInUseUpdate, AnUpdateThatDropsTheServerInUseSaysSoAndTheNextStartDoesNotUseIt) {
    subscribe(vlessLinks(3));
    const auto inUse = storedWithRemark("server-0");
    ASSERT_TRUE(inUse);
    connectThrough(*inUse);
    m_current->setState({.vpn = *inUse});

    update(vlessLinks(3, "\n", 1));
    EXPECT_EQ(m_messenger.shown,
              std::vector<QString>{QStringLiteral(
                  "server-0 is no longer in its subscription group. Provider was updated without "
                  "it; the connection goes on until you stop it.")});
    EXPECT_EQ(m_connector->state().state, VpnState::started);
    EXPECT_EQ(m_connector->state().server->remark, "server-0");
    EXPECT_TRUE(m_channel->callsOf("stopVpn").empty());
    EXPECT_EQ(m_dropped, std::vector<std::optional<std::string>>{inUse->id});
    // Told once: a second update without it says nothing more.
    update(vlessLinks(2, "\n", 2));
    EXPECT_EQ(m_messenger.shown.size(), 1u);

    EXPECT_FALSE(ListedServer::rowOf(m_lists.db->vpnDao(), testClient, *inUse));
    const auto fastest = storedWithRemark("server-2");
    ASSERT_TRUE(fastest);
    auto button = startButton(fastest);
    stopAndStart(*button);
    EXPECT_EQ(m_searchedFrom, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(m_announcedFrom.empty());
    EXPECT_EQ(startedWith(), fastest->id.value());
    EXPECT_EQ(m_current->state().vpn->id, fastest->id);
}

// A server the update kept (under a new row, as every update stores its servers anew) is not
// told, and the next start takes its new row without a search.
TEST_F(ServerInUseUpdate, AServerTheUpdateKeptIsNotToldAndStartsWithItsNewRow) {
    subscribe(vlessLinks(3));
    const auto inUse = storedWithRemark("server-1");
    ASSERT_TRUE(inUse);
    connectThrough(*inUse);
    m_current->setState({.vpn = *inUse});

    update(vlessLinks(4));
    EXPECT_TRUE(m_messenger.shown.empty());
    EXPECT_TRUE(m_dropped.empty());
    const auto kept = storedWithRemark("server-1");
    ASSERT_TRUE(kept);
    ASSERT_NE(kept->id, inUse->id);

    auto button = startButton(std::nullopt);
    stopAndStart(*button);
    EXPECT_TRUE(m_searchedFrom.empty());
    EXPECT_EQ(startedWith(), kept->id.value());
}

// The update moved the server in use to another address: its old row is gone, and when the old
// address fails, the switch names the server by its remark, not by the id of the row deleted.
TEST_F(ServerInUseUpdate, ASwitchAfterAnUpdateThatMovedTheServerNamesItByItsRemark) {
    subscribe(vlessLinks(3));
    const auto inUse = storedWithRemark("server-0");
    ASSERT_TRUE(inUse);
    connectThrough(*inUse);

    update(vlessLink(0, "10.9.9.9") + "\n" + vlessLinks(2, "\n", 1));
    EXPECT_TRUE(m_messenger.shown.empty()) << "the server is still in its group";
    ASSERT_FALSE(m_lists.db->vpnDao().watchVpn(*inUse->id).fetch());
    const auto next = storedWithRemark("server-1");
    ASSERT_TRUE(next);

    m_coreAnswer = "lost";
    m_core.clock().advance(VpnConnectorNotifier::pollInterval);
    processEvents();
    m_core.reportSwitch(*inUse->id, *next->id);
    EXPECT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
    EXPECT_EQ(m_messenger.shown, std::vector<QString>{QStringLiteral(
                                     "Server server-0 did not answer. Now connected through "
                                     "server-1.")});
    EXPECT_EQ(m_connector->state().server->id, next->id);
}
