/*
 * Runs the screen of the user's own servers against a real test database and notifier, with only
 * its close and pick callbacks replaced by a recorder. The fixture stores a number of servers,
 * opens the screen in a themed window and lets the first page arrive. Scrolling, typing and
 * clicking then act on the widgets, and the outcome is read from the title, the list model, the
 * notifier's state or the recorded events. Queries answer through the event loop, so an action is
 * followed by a turn of it before its result is checked.
 */
#include "feature/personal_servers/ui/personal_vpns_screen.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/repository/test_database.h"
#include "feature/home/servers/stored_servers.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/personal_servers/personal_vpns_notifier.h"
#include "support/event_loop.h"
#include "view/components/screen_app_bar.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

// The members are destroyed in reverse order, which matters here: the window takes the screen with
// it first, then the notifier goes, and the database they both use goes last.
class PersonalVPNsScreenTest : public ::testing::Test {
protected:
    PersonalVPNsScreenTest() { installTheme(); }

    PersonalVPNsScreen& open(int own) {
        storeServers(t.db(), 0, 0, own);
        // This pointer shares ownership with an empty one, so it refers to the database without
        // owning it and never deletes it. The fixture's test database stays the owner and has to
        // outlive each copy.
        auto database = std::shared_ptr<Database>(std::shared_ptr<Database>(), &t.db());
        notifier = std::make_shared<PersonalVPNsNotifier>(database, storedServersClient);
        window = makeThemedWindow({800, 700});
        screen = new PersonalVPNsScreen(
            {
                .notifier = notifier,
                .database = database,
                .close = [this] { events.push_back("closed"); },
                .pick = [this](const VpnWithStatus& row) { events.push_back(*row.vpn.id); },
            },
            window.get());
        screen->setGeometry(window->rect());
        screen->show();
        // Work that is posted while the first turn runs may be left over for the second, so two
        // turns are taken before a test reads the screen.
        processEvents();
        processEvents();
        return *screen;
    }

    TestDatabase t;
    std::shared_ptr<PersonalVPNsNotifier> notifier;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its parent; this pointer is only for access and must not be
    // deleted.
    PersonalVPNsScreen* screen = nullptr;
    std::vector<std::string> events;
};

}  // namespace

// The title counts the rows loaded; scrolling near the end loads the next page.
TEST_F(PersonalVPNsScreenTest, ScrollingToTheEndLoadsTheNextPage) {
    // Of the 120 stored rows the first page takes 100, which the title shows. Reaching the end
    // raises the limit to 150, and the remaining 20 rows fit within it, so the title then says
    // 120.
    auto& personal = open(120);
    EXPECT_EQ(personal.appBar()->title(), QStringLiteral("Your VPNs (100)"));
    QScrollBar* bar = personal.list()->verticalScrollBar();
    // If everything fitted, the bar's maximum would be 0 and setting its value would scroll
    // nothing, so the test would prove nothing about paging.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    processEvents();
    EXPECT_EQ(notifier->state().currentBatch, 100) << "far from the end nothing more is asked";
    bar->setValue(bar->maximum());
    processEvents();
    EXPECT_EQ(personal.appBar()->title(), QStringLiteral("Your VPNs (120)"));
    EXPECT_EQ(notifier->state().currentBatch, 150);
}

// A list shorter than the page never scrolls, so it never asks for more.
TEST_F(PersonalVPNsScreenTest, AShortListAsksForNothingMore) {
    auto& personal = open(4);
    // Four rows fit in the window 700 high, so there is no scroll range, and the limit stays at
    // that of the first page.
    EXPECT_EQ(personal.list()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(personal.list()->serverModel()->rowCount(), 4);
    EXPECT_EQ(notifier->state().currentBatch, 100);
}

// The search field slides in; every keystroke searches; an empty result says so.
TEST_F(PersonalVPNsScreenTest, SearchFromTheBar) {
    auto& personal = open(12);
    EXPECT_FALSE(personal.isSearchShown());
    // Hidden until asked for: nothing of the field shows, whatever minimum height the theme sets.
    EXPECT_FALSE(personal.searchField()->isVisible());
    EXPECT_EQ(personal.searchBox()->height(), 0);
    personal.searchButton()->click();
    EXPECT_TRUE(personal.isSearchShown());
    // The box opens step by step, so the test waits until it is at least as high as the field
    // wants to be; checking right after the click could catch it half open.
    ASSERT_TRUE(runUntil([&] {
        return personal.searchBox()->height() >= personal.searchField()->sizeHint().height();
    }));
    EXPECT_TRUE(personal.searchField()->isVisible());
    // Each key changes the term and starts a search, but no list is checked before the last key.
    // The finished term matches the numbers from 100010 to 100019, of which only two exist among
    // 12 servers.
    QTest::keyClicks(personal.searchField(), QStringLiteral("Server 10001"));
    processEvents();
    EXPECT_EQ(notifier->state().searchTerm, "Server 10001");
    EXPECT_EQ(personal.list()->serverModel()->rowCount(), 2);  // 100010 and 100011
    personal.searchField()->setText(QStringLiteral("nothing like it"));
    processEvents();
    // The label's visibility is asked relative to the screen, so the answer does not depend on
    // whether the window itself is shown.
    EXPECT_TRUE(personal.noItemLabel()->isVisibleTo(&personal));
    EXPECT_EQ(personal.appBar()->title(), QStringLiteral("Your VPNs (0)"));
    // Asked away again, it closes completely.
    personal.searchButton()->click();
    // Closing also takes time. The end is recognised by the box being hidden, not merely by its
    // small height.
    ASSERT_TRUE(runUntil([&] { return !personal.searchBox()->isVisible(); }));
    EXPECT_FALSE(personal.searchField()->isVisible());
}

// A picked server closes the screen first, then goes to the opener.
TEST_F(PersonalVPNsScreenTest, PickClosesThenHandsTheServerOver) {
    auto& personal = open(3);
    ServerListView* list = personal.list();
    // The id is copied before the click, so the comparison does not depend on what the list holds
    // after the screen has closed.
    const std::string second = *list->serverModel()->row(1)->vpn.id;
    // An item view receives mouse events on its viewport, and visualRect gives coordinates of that
    // viewport, so the click has to be sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    // Both callbacks write into the same list, so one comparison proves the order as well as the
    // server that was picked.
    EXPECT_EQ(events, (std::vector<std::string>{"closed", second}));
}
