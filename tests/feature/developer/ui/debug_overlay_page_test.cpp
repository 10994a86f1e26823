/*
 * Checks the hidden gesture that leads to the developer page, and then the page itself. The
 * gesture tests send mouse events to the portal view, alone and inside the home drawer, and count
 * what it opens. The page tests share a fixture whose test bed holds the container, database,
 * clock and messenger a page is built on, so a tap on an entry can be judged by database rows,
 * titles, the clipboard or the snack bars shown. Entries are addressed by their place in the list,
 * counted from one.
 */
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "base/async/guarded_zone.h"
#include "core/model/date_time.h"
#include "core/repository/preference_keys.h"
#include "core/system/port_owner_finder.h"
#include "feature/developer/auth_debug_portal_notifier.h"
#include "feature/developer/developer_test_bed.h"
#include "feature/developer/ui/debug_item.h"
#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/debug_overlay_portal_view.h"
#include "feature/home/ui/home_drawer.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

// A horizontal (or vertical) drag over the view, from its left part to its right part.
void drag(QWidget* view, QPoint by) {
    // The events go straight to the view, so the end point may lie outside it: a drag by -120
    // starts at x = 10 and is released at x = -110. The move to the halfway point gives the view a
    // step between press and release.
    const QPoint from(10, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + by / 2);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + by);
}

TEST(DebugOverlayPortalViewTest, OnlyADoubleTapArmsTheDrag) {
    LogCapture logs;
    DebugOverlayPortalView portal(new QLabel(QStringLiteral("skarnelio")));
    portal.resize(300, 60);
    portal.show();
    QSignalSpy opened(&portal, &DebugOverlayPortalView::portalOpened);

    drag(&portal, {120, 0});
    QTest::mouseClick(&portal, Qt::LeftButton, {}, {20, 20});
    drag(&portal, {120, 0});
    EXPECT_EQ(opened.count(), 0);

    QTest::mouseDClick(&portal, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(logs.matching(LogLevel::Info, "Double is more than one").size(), 1u);
    // This drag comes after arming, so the count of zero shows that direction matters as well as
    // the double tap.
    drag(&portal, {0, 40});
    EXPECT_EQ(opened.count(), 0);
    // One double tap arms more than one drag: both horizontal drags count, to the right and to the
    // left, and 5 pixels of vertical drift do not spoil the second. Each opening logs its line,
    // hence two signals and two records.
    drag(&portal, {120, 0});
    drag(&portal, {-120, 5});
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(logs.matching(LogLevel::Info, "Finally, let's move").size(), 2u);
}

// The drawer's product name carries the gesture and opens the developer page's route.
TEST(DebugOverlayPortalViewTest, TheDrawerNameOpensTheDeveloperPage) {
    // Declared before the drawer, because the drawer's callback holds a reference to it and must
    // not outlive it.
    std::vector<QString> opened;
    HomeDrawer drawer({.open = [&opened](const QString& where) { opened.push_back(where); }},
                      QStringLiteral("1.0.0"), QString());
    drawer.resize(300, 700);
    drawer.show();
    auto* portal = drawer.findChild<DebugOverlayPortalView*>(QStringLiteral("debugOverlayPortal"));
    ASSERT_NE(portal, nullptr);
    drag(portal, {120, 0});
    EXPECT_TRUE(opened.empty());
    QTest::mouseDClick(portal, Qt::LeftButton, {}, {20, 20});
    drag(portal, {120, 0});
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/debug")});
}

class DebugOverlayPageTest : public ::testing::Test {
protected:
    DebugOverlayPageTest() {
        bed.container.overrideWithValue(developerAccessCodeProvider,
                                        std::make_shared<std::string>("K@204518q"));
    }
    std::unique_ptr<DebugOverlayPage> makePage() {
        auto page =
            std::make_unique<DebugOverlayPage>(bed.container, bed.database.clock, bed.folder());
        page->resize(800, 700);
        page->show();
        return page;
    }
    std::unique_ptr<DebugOverlayPage> unlockedPage() {
        auto page = makePage();
        page->passwordField()->setText(QStringLiteral("K@204518q"));
        return page;
    }
    // Entry numbers start at one, so entry 9 is element 8 of the list. at() throws for a number
    // outside the list, including zero, whose entry - 1 wraps to the largest size_t.
    static QString title(const DebugOverlayPage& page, std::size_t entry) {
        return page.entries().at(entry - 1)->title();
    }
    static void tap(const DebugOverlayPage& page, std::size_t entry) {
        QTest::mouseClick(page.entries().at(entry - 1), Qt::LeftButton);
    }
    const std::vector<QString>& snacks() const { return bed.messenger->shown; }

    DeveloperTestBed bed;
};

TEST_F(DebugOverlayPageTest, TheCodeInsideOtherTextUnlocksForTheRun) {
    auto page = makePage();
    EXPECT_FALSE(page->showsEntries());
    // The first keys stop two characters short of the code, so the page must still be locked. The
    // match needs the whole code, though other text may stand around it.
    QTest::keyClicks(page->passwordField(), QStringLiteral("K@20451"));
    EXPECT_FALSE(page->showsEntries());
    QTest::keyClicks(page->passwordField(), QStringLiteral("8qxyz"));
    page->passwordField()->setText(QStringLiteral("abc K@204518q def"));
    EXPECT_TRUE(page->showsEntries());
    // Unlocking is one-way here: emptying the field does not bring the lock back.
    page->passwordField()->clear();
    EXPECT_TRUE(page->showsEntries());
    page.reset();
    // The lock belongs to the run, not to the page.
    EXPECT_TRUE(makePage()->showsEntries());
}

TEST_F(DebugOverlayPageTest, ABuildWithoutCodeOpensOnlyThroughTheConfiguration) {
    // A second bed is needed because the fixture's own already has a code. In this one no code is
    // set, so text that opens the other page changes nothing.
    DeveloperTestBed plain;
    DebugOverlayPage locked(plain.container, plain.database.clock, plain.folder());
    locked.passwordField()->setText(QStringLiteral("K@204518q"));
    EXPECT_FALSE(locked.showsEntries());

    // The route "/debug" as main's configuration of each kind of build opens it.
    struct Case {
        const char* name;
        bool developmentBuild;
        const char* code;
        bool open;
    };
    // The development build opens with nothing typed, while the release starts locked even though
    // it has a code.
    for (const Case c :
         {Case{"development build", true, "", true}, Case{"release", false, "K@204518q", false}}) {
        SCOPED_TRACE(c.name);
        DeveloperTestBed configured;
        // Both overrides go in before the route builds the page, because the route gets nothing
        // but the container and an empty argument to build it from.
        configured.container.overrideWithValue(
            configProvider, std::make_shared<Config>(Config::forBuild(c.developmentBuild, c.code,
                                                                      "https://api.example")));
        configured.container.overrideWithValue(developerAccessCodeProvider,
                                               std::make_shared<std::string>(c.code));
        std::unique_ptr<QWidget> shown(
            DebugOverlayPage::getRoute(configured.container).build(std::any()));
        auto* page = qobject_cast<DebugOverlayPage*>(shown.get());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->showsEntries(), c.open);
    }
}

TEST_F(DebugOverlayPageTest, ListsTheTwentyFourEntriesInOrder) {
    auto page = unlockedPage();
    // Other tests tap by position, 22 for deleting the servers or 16 for the port entry, so an
    // entry added or moved in the middle of this list shifts their numbers too.
    std::vector<std::string> titles;
    for (const DebugItem* item : page->entries()) {
        titles.push_back(item->title().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "Log",
                          "Wipe local database",
                          "Wipe SharedPreferences Repo",
                          "Database viewer",
                          "FCM Token",
                          "Device Id: device-1",
                          "Client Id: me",
                          "Debug View Mode: false",
                          "Installation Date: null\nUpdate Installation Date: null\n Last Shown "
                          "InterstitialAd Date: null",
                          "Subtract update installation date - 6 hours",
                          "Subtract last show interstitial ad - 15 minutes",
                          "Set Location To Iran",
                          "Speed Tester Page",
                          "skarnelio VPN generator",
                          "Notification Action",
                          "Kill process on port 10810",
                          "Speed Tester by http",
                          "Start ssh tunnel",
                          "Stop ssh tunnel",
                          "Help",
                          "V2ray config convertor",
                          "Delete all VPNs",
                          "WebSocketPage",
                          "Log Go Core",
                      }));
}

TEST_F(DebugOverlayPageTest, DeleteAllVpnsKeepsOwnServersAndSaysSo) {
    bed.addServer("mine", "me", false);
    bed.addServer("free", "someone", true);
    auto page = unlockedPage();
    tap(*page, 22);
    // The client id is "me", so the server added under that owner stays and the other one goes.
    // The status rows are cleared for both, the kept server's included.
    EXPECT_EQ(selectAll(bed.database.db(), "SELECT id FROM vpns"),
              (std::vector<std::vector<std::string>>{{"mine"}}));
    EXPECT_EQ(selectInt(bed.database.db(), "SELECT count(*) FROM vpn_statuses"), 0);
    EXPECT_EQ(snacks(), std::vector<QString>{QStringLiteral("VPNs deleted.")});
}

TEST_F(DebugOverlayPageTest, DateAndPreferenceEntriesShowTheirNewValues) {
    auto page = unlockedPage();
    // Neither date is stored yet, and the entries then count back from the current time: 6 hours
    // are 21,600,000 ms and 15 minutes are 900,000 ms. The exact comparison holds because the test
    // clock does not move between the taps and the reading of now.
    tap(*page, 10);
    tap(*page, 11);
    const std::int64_t now = bed.database.clock.nowMilliseconds();
    const auto shown = [](std::int64_t ms) {
        return QString::fromStdString(DateTime::fromMillisecondsSinceEpoch(ms).toLocalString());
    };
    EXPECT_EQ(title(*page, 9),
              QStringLiteral("Installation Date: null\nUpdate Installation Date: ") +
                  shown(now - 21'600'000) + QStringLiteral("\n Last Shown InterstitialAd Date: ") +
                  shown(now - 900'000));
    tap(*page, 10);
    // The second tap subtracts from the stored date and not from the clock again, so the distance
    // is now 12 hours, 43,200,000 ms.
    EXPECT_EQ(bed.store->getInt("installationDate_2.0.0"), now - 2 * 21'600'000);
    tap(*page, 8);
    EXPECT_EQ(title(*page, 8), QStringLiteral("Debug View Mode: true"));
    tap(*page, 12);
    tap(*page, 7);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("clientId: me - deviceId: device-1"));
    EXPECT_EQ(snacks(), (std::vector<QString>{
                            QStringLiteral("The update installation datetime is updated."),
                            QStringLiteral("The last show interstitial ad is updated."),
                            QStringLiteral("The update installation datetime is updated."),
                            QStringLiteral("Debug View Mode: true"),
                            QStringLiteral("The location is updated."),
                            QStringLiteral("Copied to your clipboard!"),
                        }));
}

// A failing entry ends in the guarded zone and a snack bar, and the page goes on.
TEST_F(DebugOverlayPageTest, FailuresReachTheGuardedZoneAndASnackBar) {
    std::vector<std::string> reported;
    // The previous handler is kept so it can be put back: the new one writes into a local vector
    // that ends with the test.
    const auto previous =
        GuardedZone::installHandler([&reported](std::exception_ptr error, const std::string&) {
            reported.push_back(describeError(error));
        });
    auto page = unlockedPage();
    tap(*page, 18);  // no test tunnel file
    tap(*page, 16);  // no port-owner finder in this run
    // The failures may arrive after the taps have returned, so the event loop runs until both
    // snack bars are there.
    ASSERT_TRUE(runUntil([&] { return snacks().size() == 2; }));
    GuardedZone::installHandler(previous);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(snacks()[0].toStdString(), reported[0]);
    EXPECT_TRUE(snacks()[0].contains(QStringLiteral("developer_tunnel.json")));
    EXPECT_TRUE(snacks()[1].contains(QStringLiteral("portOwnerFinderProvider")));
    tap(*page, 22);
    EXPECT_EQ(snacks().back(), QStringLiteral("VPNs deleted."));
}

}  // namespace
