#include "feature/home/servers/ui/servers_tab.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/test_database.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/stored_servers.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "support/event_loop.h"
#include "view/view_test_window.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// The tab over a real database and state holders the test sets, recording what it asks for.
class ServersTabTest : public ::testing::Test {
protected:
    ServersTabTest() { installTheme(); }

    ServersTab& make() {
        ServersTab::Context context{
            .database = std::shared_ptr<Database>(std::shared_ptr<Database>(), &t.db()),
            .clientId = storedServersClient,
            .current = current,
            .connector = connector,
            .tester = tester,
            .tabs = tabs,
            .clock = &clock,
            .makeCurrent =
                [this](const VpnWithStatus& row) {
                    current->setState({.vpn = row.vpn, .vpnStatus = row.status});
                },
            .reconnect = [this](const CurrentVpnState& s) { reconnected.push_back(*s.vpn->id); },
            .debugView = [this] { return debugView; },
            .lastSearch = [this] { return lastSearch; },
            .requestFastServers = [this] { ++requests; },
            .sortOwnServers = [this] { ++sorts; },
            .isInternetOn = [this]() -> QCoro::Task<bool> { co_return online; },
            .downloadServers = [this] { ++downloads; },
            .showMessage = [this](const QString& text) { messages.push_back(text); },
            .openPersonalList = [this](ServersTab::Pick pick) { personalPick = std::move(pick); },
            .rowActions = {.remove =
                               [this](const VpnWithStatus& row) {
                                   t->vpnDao().hardDelete(*row.vpn.id);
                               }},
        };
        window = makeThemedWindow({800, 700});
        tab = new ServersTab(std::move(context), window.get());
        tab->setGeometry(window->rect());
        tab->show();
        processEvents();
        processEvents();
        return *tab;
    }

    static std::vector<std::string> shownIds(ServerListView* list) {
        std::vector<std::string> ids;
        for (int i = 0; i < list->serverModel()->rowCount(); ++i) {
            ids.push_back(*list->serverModel()->row(i)->vpn.id);
        }
        return ids;
    }

    static void click(ServerListView* list, int row, bool menuButton = false) {
        const QRect area = list->visualRect(list->model()->index(row, 0));
        const QPoint at = menuButton ? list->menuButtonRect(row).center() : area.center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    TestDatabase t;
    TestClock clock;
    std::shared_ptr<HomeTabNotifier> tabs = std::make_shared<HomeTabNotifier>();
    std::shared_ptr<StateController<CurrentVpnState>> current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<VpnConnectorState>> connector =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    std::shared_ptr<StateController<SpeedTesterState>> tester =
        std::make_shared<StateController<SpeedTesterState>>(SpeedTesterState{});
    bool debugView = false;
    bool online = true;
    std::optional<std::int64_t> lastSearch;
    std::unique_ptr<QWidget> window;
    ServersTab* tab = nullptr;
    std::vector<std::string> reconnected;
    std::vector<QString> messages;
    ServersTab::Pick personalPick;
    int requests = 0, sorts = 0, downloads = 0;
};

}  // namespace

// Three unmeasured servers fill the top and leave only Refresh below; measured servers take the
// top with the time of the last search.
TEST_F(ServersTabTest, SectionsComeFromTheLiveQueries) {
    storeServers(t.db(), 3);
    auto& servers = make();
    EXPECT_TRUE(servers.contentPage()->isVisibleTo(&servers));
    EXPECT_EQ(shownIds(servers.topList()),
              (std::vector<std::string>{"other-0", "other-1", "other-2"}));
    EXPECT_FALSE(servers.otherList()->isVisibleTo(&servers));
    EXPECT_FALSE(servers.searchField()->isVisibleTo(&servers));

    lastSearch = clock.nowMilliseconds() - 5 * 60'000 - 1000;
    storeServers(t.db(), 0, 0, 10);
    t->execute("UPDATE vpn_statuses SET your_speed = 80 WHERE id = 'other-2'", {},
               {"vpn_statuses"});
    processEvents();
    EXPECT_EQ(shownIds(servers.topList()), (std::vector<std::string>{"other-2"}));
    EXPECT_TRUE(servers.lastCheckedLabel()->isVisibleTo(&servers));
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 5 minutes ago"));
    EXPECT_EQ(servers.ownList()->serverModel()->rowCount(), 10);
    EXPECT_TRUE(servers.showMoreButton()->isVisibleTo(&servers));
    // A full own list and its title both open the personal list, whose pick selects here.
    servers.showMoreButton()->click();
    ASSERT_TRUE(personalPick);
    personalPick(*servers.ownList()->serverModel()->row(3));
    EXPECT_EQ(current->state().vpn->id, "own-3");
    EXPECT_EQ(tabs->state(), HomeTab::main);
}

// "Last Checked" follows the test clock while it shows, without a rebuild of the lists; a search
// that ends says its own time at once, though the lists it measured came before its time was
// stored; hidden, the text waits, and shows true again.
TEST_F(ServersTabTest, LastCheckedFollowsTheClockAndTheLastSearch) {
    using namespace std::chrono_literals;
    storeServers(t.db(), 3);
    lastSearch = clock.nowMilliseconds() - 9 * 60'000 - 1000;
    auto& servers = make();
    t->execute("UPDATE vpn_statuses SET your_speed = 80 WHERE id = 'other-2'", {},
               {"vpn_statuses"});
    processEvents();
    ASSERT_TRUE(servers.lastCheckedLabel()->isVisibleTo(&servers));
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 9 minutes ago"));
    clock.advance(59s);
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 9 minutes ago"));
    // (The wait for the server list, ServersTab::syncWait, has ended by now and built them.)
    const ServersTabSections* built = &servers.sections();
    clock.advance(1s);
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 10 minutes ago"));
    clock.advance(6min);
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 16 minutes ago"));
    clock.advance(2h);
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 2 hours ago"));
    EXPECT_EQ(&servers.sections(), built) << "the lists were not built again";

    // A search measures (the lists follow), then stores its time and ends.
    tester->setState(SpeedTesterState{.started = true, .fastVPNClicked = true});
    t->execute("UPDATE vpn_statuses SET your_speed = 90 WHERE id = 'other-1'", {},
               {"vpn_statuses"});
    processEvents();
    lastSearch = clock.nowMilliseconds() - 1000;
    tester->setState(SpeedTesterState{.started = false, .fastVPNClicked = false});
    processEvents();
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: now"));
    clock.advance(1min);
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 1 minute ago"));

    tab->hide();
    clock.advance(12min);
    processEvents();
    tab->show();
    EXPECT_EQ(servers.lastCheckedLabel()->text(), QStringLiteral("Last Checked: 13 minutes ago"));
}

// Every keystroke narrows the other list and its count; the top stays.
TEST_F(ServersTabTest, SearchNarrowsTheOtherList) {
    storeServers(t.db(), 60);
    auto& servers = make();
    EXPECT_EQ(servers.otherTitle()->text(), QStringLiteral("All VPN Servers (60)"));
    QTest::keyClicks(servers.searchField(), QStringLiteral("JAP"));
    EXPECT_EQ(servers.otherTitle()->text(), QStringLiteral("All VPN Servers (10)"));
    EXPECT_EQ(servers.topList()->serverModel()->rowCount(), 3);
    servers.searchField()->setText(QStringLiteral("10.0.0.5"));  // 10.0.0.5 and 10.0.0.50 to 59
    EXPECT_EQ(servers.otherList()->serverModel()->rowCount(), 11);
    servers.searchField()->setText(QStringLiteral("nowhere"));
    EXPECT_TRUE(servers.noItemLabel()->isVisibleTo(&servers));
    EXPECT_FALSE(servers.otherList()->isVisibleTo(&servers));
}

// A picked row becomes the current server and the main tab shows; while connected the
// connection moves to it.
TEST_F(ServersTabTest, PickingSelectsAndReconnectsWhileConnected) {
    storeServers(t.db(), 8);
    auto& servers = make();
    tabs->select(HomeTab::servers);
    click(servers.otherList(), 4);
    EXPECT_EQ(current->state().vpn->id, "other-4");
    EXPECT_EQ(tabs->state(), HomeTab::main);
    EXPECT_TRUE(reconnected.empty());

    connector->setState(connector->state().copyWith({.state = VpnState::started}));
    click(servers.topList(), 1);
    EXPECT_EQ(current->state().vpn->id, "other-1");
    EXPECT_EQ(reconnected, (std::vector<std::string>{"other-1"}));
}

// The row of the server in use is marked wherever it stands in the lists, and the tab scrolls to
// it when it opens: one of the user's own beyond the own list's first rows (the 20th of 22) is
// shown after them, one far down the list of all servers is scrolled to, and the mark follows the
// connection when the core has moved it to another server.
TEST_F(ServersTabTest, TheServerInUseIsMarkedAndBroughtIntoViewWhereverItIs) {
    storeServers(t.db(), 60, 0, 22);
    const auto server = [&](const char* id) { return *t->vpnDao().watchVpn(id).fetch(); };
    const auto inSight = [&](ServerListView* list) {
        const auto row = list->rowInUse();
        if (!row) {
            return false;
        }
        QWidget* page = tab->scrollArea()->viewport();
        const QRect area = list->visualRect(list->model()->index(*row, 0));
        const QRect shown(list->viewport()->mapTo(page, area.topLeft()), area.size());
        return page->rect().contains(shown);
    };
    current->setState({.vpn = server("own-19")});
    auto& servers = make();
    ASSERT_TRUE(runUntil([&] { return servers.ownList()->rowInUse().has_value(); }));
    const std::vector<std::string> own = shownIds(servers.ownList());
    ASSERT_EQ(own.size(), 11u);
    EXPECT_EQ(own.back(), "own-19");
    EXPECT_TRUE(servers.showMoreButton()->isVisibleTo(&servers));
    EXPECT_EQ(servers.ownList()->rowInUse(), 10);
    EXPECT_TRUE(runUntil([&] { return inSight(servers.ownList()); }));
    EXPECT_GT(servers.scrollArea()->verticalScrollBar()->value(), 0);

    servers.hide();
    current->setState({.vpn = server("other-50")});
    processEvents();
    EXPECT_EQ(shownIds(servers.ownList()).size(), 10u);
    EXPECT_EQ(servers.ownList()->rowInUse(), std::nullopt);
    servers.show();
    EXPECT_TRUE(runUntil([&] { return inSight(servers.otherList()); }));
    const auto marked = [](ServerListView* list) {
        const auto row = list->rowInUse();
        return row ? *list->serverModel()->row(*row)->vpn.id : std::string();
    };
    EXPECT_EQ(marked(servers.otherList()), "other-50");

    connector->setState(VpnConnectorState{.state = VpnState::started, .server = server("other-7")});
    processEvents();
    EXPECT_EQ(marked(servers.otherList()), "other-7");
    EXPECT_EQ(marked(servers.topList()), std::string());
    connector->setState(VpnConnectorState{.state = VpnState::stopped, .server = server("other-7")});
    processEvents();
    EXPECT_EQ(marked(servers.otherList()), "other-50");
}

// The menu button of an own row asks for the row's menu instead of picking it; deleting from it
// takes the row away at once.
TEST_F(ServersTabTest, OwnRowMenuButtonAndDelete) {
    storeServers(t.db(), 5, 0, 3);
    auto& servers = make();
    std::vector<std::string> asked;
    QObject::connect(
        servers.ownList(), &ServerListView::menuRequested,
        [&](const VpnWithStatus& row, const QPoint&) { asked.push_back(*row.vpn.id); });
    const std::string second = shownIds(servers.ownList())[1];
    click(servers.ownList(), 1, true);
    EXPECT_EQ(asked, (std::vector<std::string>{second}));
    EXPECT_FALSE(current->state().vpn) << "the menu button does not pick";

    servers.showRowMenu(*servers.ownList()->serverModel()->row(1), true, QPoint(10, 10));
    auto* menu = servers.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    auto* remove = menu->findChild<QAction*>(QStringLiteral("delete"));
    ASSERT_TRUE(remove);
    remove->trigger();
    processEvents();
    EXPECT_EQ(servers.ownList()->serverModel()->rowCount(), 2);
    const auto left = shownIds(servers.ownList());
    EXPECT_EQ(std::count(left.begin(), left.end(), second), 0);
}

// With nothing stored the tab waits 20 s, then offers a refresh, which checks the connection
// first.
TEST_F(ServersTabTest, WaitThenRefresh) {
    auto& servers = make();
    EXPECT_TRUE(servers.waitPage()->isVisibleTo(&servers));
    EXPECT_FALSE(servers.syncWaitElapsed());
    clock.advance(std::chrono::seconds(19));
    EXPECT_FALSE(servers.syncWaitElapsed());
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(servers.syncWaitElapsed());

    auto* refresh = servers.waitPage()->findChild<QPushButton*>();
    ASSERT_TRUE(refresh && refresh->isVisibleTo(&servers));
    online = false;
    refresh->click();
    processEvents();
    EXPECT_EQ(
        messages,
        (std::vector<QString>{QStringLiteral("The Internet is not connected! Please check your "
                                             "connection!")}));
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(servers.syncWaitElapsed());

    online = true;
    refresh->click();
    processEvents();
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(servers.syncWaitElapsed()) << "the wait starts again";
    storeServers(t.db(), 2);
    processEvents();
    EXPECT_TRUE(servers.contentPage()->isVisibleTo(&servers));
}

// The request and sort buttons stay off while their runs go on.
TEST_F(ServersTabTest, ButtonsFollowTheTester) {
    storeServers(t.db(), 5, 1, 1);
    auto& servers = make();
    servers.requestButton()->click();
    servers.sortButton()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(sorts, 1);
    tester->setState({.fastVPNClicked = true, .yourVPNClicked = true});
    for (QPushButton* button : {servers.requestButton(), servers.sortButton()}) {
        EXPECT_FALSE(button->isEnabled());
        auto* spinner = button->findChild<ProgressIndicator*>();
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isVisibleTo(button));
    }
    tester->setState({});
    EXPECT_TRUE(servers.requestButton()->isEnabled());
    EXPECT_FALSE(servers.requestButton()->findChild<ProgressIndicator*>()->isVisibleTo(
        servers.requestButton()));
}
