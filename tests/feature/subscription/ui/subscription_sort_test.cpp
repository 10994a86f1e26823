// Sorting a subscription by speed from its form, through the real core host and Debian's v2ray:
// a live SOCKS server on 127.0.0.1 and servers on ports where nobody listens.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/speed_tester/real_core_measurements.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "feature/speed_tester/speed_tester_test_bed.h"
#include "feature/subscription/subscription_notifier.h"
#include "feature/subscription/ui/subscription_form.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/socks5_server.h"
#include "support/test_paths.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/raised_button.h"
#include "view/view_test_window.h"

namespace {

using namespace std::chrono_literals;

// The form of one subscription over a speed tester that measures through the real core.
struct SortBed : ScreenTestBed {
    // Brings up the form with a speed tester of its own. The group and the one local check site
    // are stored first, then the tester is wired and put in the container, and start() comes last
    // so that the form finds this tester there. The url decides the kind of group: an https
    // address for a downloaded one, "List(...)" for a pasted one.
    explicit SortBed(std::string url) {
        subscription = Model::Subscription{.url = std::move(url),
                                           .createDate = DateTime::fromSecondsSinceEpoch(1),
                                           .id = std::string("sub"),
                                           .remark = std::string("Mine")};
        db->subscriptionDao().upsert(subscription);
        // The only check site is the local one (a new database is seeded with outside sites).
        db->execute("DELETE FROM domains", {}, {"domains"});
        db->domainDao().upsert(Domain{.domainName = core.checkSite(), .status = true});
        auto dependencies = core.wire(tester.dependencies());
        // Set after wire(), so that the results are written to the database the form reads from
        // and not to the one of the tester's own bed.
        dependencies.database = database();
        // The callback reads the member each time it is called, so a test can still change the
        // settings after the bed is built. It holds this, so the bed must stay where it was
        // constructed.
        dependencies.settings = [this] { return settings; };
        speedTester = std::make_shared<SpeedTesterNotifier>(std::move(dependencies));
        container.overrideWithValue(speedTesterNotifierProvider, speedTester);
        start({SubscriptionForm::getRoute(container)});
    }

    // Stores a SOCKS server on loopback in the bed's group. Whether it is alive depends only on
    // whether something listens on the port. The port is written twice, as text in the
    // configuration and as a number in the row.
    void store(const std::string& id, std::uint16_t port) {
        const Json specification{
            {"protocol", "socks"}, {"address", "127.0.0.1"}, {"port", std::to_string(port)}};
        db->vpnDao().upsert(Vpn{.ip = "127.0.0.1",
                                .port = port,
                                .country = "de",
                                .config = specification.dump(),
                                .id = id,
                                .owner = testClient,
                                .subscription = subscription.id,
                                .protocol = VPNProtocol::socks,
                                .isPublic = false});
    }

    SubscriptionForm* open() {
        // The push carries only a location, so the notifier has to be given the group to show
        // beforehand.
        container.read(subscriptionNotifier)->init(subscription);
        spawnGuarded(router->push(QString::fromLatin1(SubscriptionForm::location)));
        EXPECT_TRUE(runUntil(
            [&] { return qobject_cast<SubscriptionForm*>(router->currentPage()) != nullptr; }));
        // Null if the form did not open, which is why callers assert the result before using it.
        return qobject_cast<SubscriptionForm*>(router->currentPage());
    }

    // Sorted by id, so a comparison tells which servers are left and nothing about their order.
    // For the order on the screen there is listedIds().
    std::vector<std::string> storedIds() {
        std::vector<std::string> ids;
        for (const auto& row : db->vpnDao().watchYourVpnsWithStatus(testClient).fetch()) {
            ids.push_back(*row.vpn.id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Keeps the order of the list's model, from the top row down, so front() is the server shown
    // first.
    std::vector<std::string> listedIds(const SubscriptionForm& form) const {
        std::vector<std::string> ids;
        const ServerListModel* model = form.serverList()->serverModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            ids.push_back(*model->row(row)->vpn.id);
        }
        return ids;
    }

    Model::Subscription subscription;
    // Gives both time limits of a measurement a fixed value of 8, so that a run over dead servers
    // does not depend on the defaults.
    SettingsState settings =
        SettingsState().copyWith({.httpGetTimeout = 8, .httpSiteCheckerTimeout = 8});
    SpeedTesterTestBed tester;
    RealCoreMeasurements core;
    std::shared_ptr<SpeedTesterNotifier> speedTester;
};

}  // namespace

TEST(SubscriptionSort, SortButtonTestsTheServersAndDeletesTheDeadOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool deleteWithoutSpeed;
        bool withLiveServer;
        std::vector<std::string> kept;
    };
    // The expected ids are in alphabetical order to match storedIds(). With the setting on, the
    // two dead servers go once "live" has passed; with it off all three stay. In the last case
    // nothing passes, and both dead ones are kept although the setting is on, so that a failed run
    // does not empty the group.
    const std::vector<Case> cases{
        {"setting on", true, true, {"live"}},
        {"setting off", false, true, {"dead", "dead2", "live"}},
        {"nothing passed", true, false, {"dead", "dead2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SortBed bed("https://list.example/servers");
        bed.settings =
            bed.settings.copyWith({.deleteVPNsFromSubscriptionWithoutSpeed = c.deleteWithoutSpeed});
        // Started only for the cases that need it, and declared outside the if so that it goes on
        // listening until the end of the pass.
        std::optional<Socks5Server> socks;
        if (c.withLiveServer) {
            socks.emplace();
            bed.store("live", socks->port());
        }
        // Nobody listens on this port, so a connection through this server fails.
        bed.store("dead", freeLoopbackPort());
        bed.store("dead2", freeLoopbackPort());
        SubscriptionForm* form = bed.open();
        ASSERT_TRUE(form);
        ASSERT_TRUE(runUntil([&] { return form->serverRows() == (c.withLiveServer ? 3 : 2); }));
        // The button becomes visible only when its section has opened, so the click has to wait
        // for it.
        ASSERT_TRUE(runUntil([&] { return form->sortButton()->isVisibleTo(form); }));
        EXPECT_EQ(form->sortButton()->text(), InterfaceLanguage::texts().sortYourVpnBySpeed());

        form->sortButton()->click();
        // The start of the run has to be seen before its end is awaited. Otherwise the wait for
        // false below could succeed before the run had begun.
        ASSERT_TRUE(runUntil([&] { return bed.speedTester->state().yourVPNClicked == true; }));
        // A second press while the run goes on starts nothing.
        form->sortButton()->click();
        ASSERT_TRUE(
            runUntil([&] { return bed.speedTester->state().yourVPNClicked == false; }, 90s));

        // Read as soon as the run reports its end, so the deletions must be in the database by
        // then.
        EXPECT_EQ(bed.storedIds(), c.kept);
        // The live list follows: the measured server comes first, the failed ones after it.
        ASSERT_TRUE(
            runUntil([&] { return form->serverRows() == static_cast<int>(c.kept.size()); }));
        // Without a measured server the order of the rows is not checked.
        if (c.withLiveServer) {
            EXPECT_EQ(bed.listedIds(*form).front(), "live");
        }
    }
}

// Runs for a downloaded and for a pasted group, as the switch has to work alike for both. The
// first click turns it off and hides the button, the second brings the button back, and Save is
// never pressed.
TEST(SubscriptionSort, SortButtonFollowsTheUnsavedSwitch) {
    for (const char* url : {"https://list.example/servers", "List(vless://a)"}) {
        SCOPED_TRACE(url);
        SortBed bed(url);
        bed.store("dead", freeLoopbackPort());
        SubscriptionForm* form = bed.open();
        ASSERT_TRUE(form);
        // The section opens with an animation: the button shows once it has.
        ASSERT_TRUE(runUntil([&] { return form->sortButton()->isVisibleTo(form); }));
        QTest::mouseClick(form->speedCheckedSwitch(), Qt::LeftButton);
        processEvents();
        // isHidden() is about the button itself. A closed or covered section around it would not
        // make this true.
        EXPECT_TRUE(form->sortButton()->isHidden());
        // The form already shows the switch as off while the stored group still has it on: the
        // button follows the form's state, not the database.
        EXPECT_TRUE(bed.db->subscriptionDao().watch("sub").fetch().isSpeedChecked)
            << "nothing is stored before Save";
        QTest::mouseClick(form->speedCheckedSwitch(), Qt::LeftButton);
        processEvents();
        EXPECT_TRUE(form->sortButton()->isVisibleTo(form));
    }
}

// The form with its rows and the sort button, in English and Persian, under
// test-output/subscription/<platform>/: under Xvfb (the "xcb" folder) as the X server shows
// the window.
TEST(SubscriptionSort, FormScreenshotsInEnglishAndPersian) {
    // One folder per Qt platform, so that pictures taken on one do not replace those of another.
    const QString dir =
        testBuildPath(u"/test-output/subscription/") + QGuiApplication::platformName();
    // Saving an image does not create missing folders.
    QDir().mkpath(dir);
    for (const char* language : {"en", "fa"}) {
        SCOPED_TRACE(language);
        // Set before the bed is built, so that the widgets are created with the texts and the
        // direction of this language.
        InterfaceLanguage::set(language);
        SortBed bed("https://list.example/servers");
        bed.window->setWindowTitle(QStringLiteral("skarnelio"));
        // Fixed ports will do, since no measurement runs here and the servers are only listed.
        bed.store("a", 2001);
        bed.store("b", 2002);
        bed.store("c", 2003);
        // Only "b" gets a measured speed, which is what moves it above "a" in the list.
        bed.db->vpnStatusDao().upsert(VpnStatus{.speed = 0,
                                                .status = true,
                                                .createDate = DateTime::fromSecondsSinceEpoch(1),
                                                .yourSpeed = 84.0,
                                                .id = std::string("b")});
        SubscriptionForm* form = bed.open();
        ASSERT_TRUE(form);
        ASSERT_TRUE(runUntil([&] { return form->serverRows() == 3; }));
        // The edit section has finished opening: it is as tall as the form it holds.
        QWidget* section = form->remarkField()->parentWidget();
        // The parent's height grows while the section opens. A picture taken earlier would show
        // the form cut off.
        ASSERT_TRUE(runUntil(
            [&] { return section->parentWidget()->height() >= section->sizeHint().height(); }));
        const QImage shot = windowPicture(bed.window.get());
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/subscription_form_") +
                              QString::fromLatin1(language) + QStringLiteral(".png")));
        // The measured server comes first; every row shows, with its menu button at the end of
        // the reading direction.
        EXPECT_EQ(bed.listedIds(*form).front(), "b");
        ServerListView* list = form->serverList();
        // The list is exactly as tall as its three rows, so none of them has to be scrolled to.
        EXPECT_EQ(list->height(), 3 * ServerItemDelegate::rowHeight);
        const bool rtl = std::string(language) == "fa";
        // The button lies in the left half exactly when the language is read from right to left.
        EXPECT_EQ(list->menuButtonRect(0).center().x() < list->width() / 2, rtl);
        // Both rectangles are mapped to the window, since positions inside different parents could
        // not be compared.
        const QRect update(form->updateButton()->mapTo(bed.window.get(), QPoint()),
                           form->updateButton()->size());
        const QRect sort(form->sortButton()->mapTo(bed.window.get(), QPoint()),
                         form->sortButton()->size());
        // The sort button follows the update button in reading direction: to its right in English,
        // to its left in Persian, with equal tops so that both stand on one line.
        EXPECT_EQ(sort.center().x() < update.center().x(), rtl);
        EXPECT_EQ(sort.top(), update.top());
    }
    // The language is shared by the whole process, so later tests get English back.
    InterfaceLanguage::set("en");
}

TEST(SubscriptionSort, RowsAreTheOwnServerRowsWithTheirMenu) {
    SortBed bed("List(vless://a)");
    bed.store("dead", freeLoopbackPort());
    SubscriptionForm* form = bed.open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(runUntil([&] { return form->serverRows() == 1; }));
    // A copy, so it does not depend on the model keeping its row while menus open and close.
    const VpnWithStatus row = *form->serverList()->serverModel()->row(0);
    for (const bool debugView : {false, true}) {
        SCOPED_TRACE(debugView);
        bed.container.read(sharedPreferencesRepositoryProvider)->setDebugViewMode(debugView);
        QMenu* menu = form->showRowMenu(row, QPoint(10, 10));
        ASSERT_TRUE(menu);
        QStringList names;
        // Actions are compared by object name, which does not change with the language. Separators
        // are left out, and the order counts.
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                names.push_back(action->objectName());
            }
        }
        QStringList expected{QStringLiteral("test"), QStringLiteral("qrCode"),
                             QStringLiteral("copy"), QStringLiteral("share"),
                             QStringLiteral("edit"), QStringLiteral("delete")};
        // The debug view adds its one entry at the end and leaves the six before it as they are.
        if (debugView) {
            expected.push_back(QStringLiteral("copyDetails"));
        }
        EXPECT_EQ(names, expected);
        // The menu is closed and the event loop run once before the next pass opens another.
        menu->close();
        processEvents();
    }
    // A click on the row picks nothing: the form stays.
    QTest::mouseClick(form->serverList()->viewport(), Qt::LeftButton, {}, QPoint(60, 20));
    processEvents();
    EXPECT_EQ(bed.router->currentPage(), form);
}
