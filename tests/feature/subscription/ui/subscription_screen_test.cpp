// The subscription screens driven headless over a real temporary database.

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/connection/dropped_server_notice.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/subscription/subscription_notifier.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_row.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/endless_reply_server.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/dialog/modal_barrier.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

namespace {

// Seeds three groups before the subscription screen opens: two downloaded ones that have an
// address but no servers yet, and one pasted list of three links. The helpers look things up
// through the router's current page, so they work only while this screen is on top. With a form on
// top screen() is null and row() and title() must not be called; a test pops the form first.
struct SubscriptionScreenBed : ScreenTestBed {
    SubscriptionScreenBed() {
        // "weekly" has a remark and "daily" has none, so the tests see both ways a downloaded
        // group is named.
        db->subscriptionDao().upsert(
            Model::Subscription{.url = "https://lists.example/weekly",
                                .createDate = DateTime::fromSecondsSinceEpoch(1),
                                .id = "weekly",
                                .remark = "Work"});
        db->subscriptionDao().upsert(
            Model::Subscription{.url = "https://lists.example/daily",
                                .createDate = DateTime::fromSecondsSinceEpoch(2),
                                .id = "daily"});
        // The import makes the third group. Its id is not chosen here, which is why listId() has
        // to search for it.
        runTask(importer->submit(vlessLinks(3), std::make_shared<ImportContext>(), std::nullopt));
        // Both routes are registered, because a click on a row of the screen leads on to the form.
        start({SubscriptionScreen::getRoute(container), SubscriptionForm::getRoute(container)});
        spawnGuarded(router->push(QString::fromLatin1(SubscriptionScreen::location)));
        // The rows arrive from the database after the page opens. The condition dereferences
        // screen() at once, so the push must have made the page current by then. EXPECT is used
        // since GoogleTest's fatal assertions cannot stand in a constructor.
        EXPECT_TRUE(runUntil([&] { return !screen()->rows().empty(); }));
    }
    // Gives null when the page on top is not the subscription screen.
    SubscriptionScreen* screen() const {
        return qobject_cast<SubscriptionScreen*>(router->currentPage());
    }
    // Gives null for an id that is not listed, which lets a test wait for a row that a later
    // upsert brings.
    SubscriptionRow* row(const std::string& id) const {
        for (auto* row : screen()->rows()) {
            if (row->subscription().id == id) {
                return row;
            }
        }
        return nullptr;
    }
    // Tells the pasted list apart by its stored url, which begins with "List(" where a downloaded
    // group holds an https address. Without such a group the result is an empty string, for which
    // row() finds nothing in this bed.
    std::string listId() {
        for (const auto& row : db->subscriptionDao().watchSubscriptions().fetch()) {
            if (row.url.starts_with("List(")) {
                return *row.id;
            }
        }
        return {};
    }
    QString title() const { return screen()->appBar()->title(); }
};

}  // namespace

// Each term replaces the one before it, and the title's count, the number of rows and the label
// for an empty result must all agree after one turn of the event loop. "work" matches nothing, so
// it expects " (0)" and a visible label; the empty term at the end brings back all three groups.
TEST(SubscriptionScreen, FilterByAddressOrRemarkWithTheCountInTheTitle) {
    SubscriptionScreenBed bed;
    const QString groups = InterfaceLanguage::texts().subscriptionGroups();
    EXPECT_EQ(bed.title(), groups + QStringLiteral(" (3)"));
    EXPECT_FALSE(bed.screen()->emptyLabel()->isVisible());

    bed.screen()->searchButton()->click();
    EXPECT_TRUE(bed.screen()->searchField()->isVisible());
    struct Case {
        const char* term;
        int listed;
    };
    // "weekly" stands only in the address of the row whose remark is "Work"; the search is
    // case-sensitive.
    for (const Case c : {Case{"weekly", 1}, Case{"Work", 1}, Case{"work", 0},
                         Case{"lists.example", 2}, Case{"", 3}}) {
        // Names the term in a failure message, as all the cases share the same assertions.
        SCOPED_TRACE(c.term);
        bed.screen()->searchField()->setText(QString::fromLatin1(c.term));
        processEvents();
        EXPECT_EQ(bed.title(), groups + QStringLiteral(" (%1)").arg(c.listed));
        EXPECT_EQ(static_cast<int>(bed.screen()->rows().size()), c.listed);
        EXPECT_EQ(bed.screen()->emptyLabel()->isVisible(), c.listed == 0);
    }
}

// A remark takes the title and leaves a second line visible; without one the address itself is the
// title and the second line is hidden. The pasted list has no second line either and, having
// nothing to download, no update switch.
TEST(SubscriptionScreen, RowsShowTheirKind) {
    SubscriptionScreenBed bed;
    EXPECT_EQ(bed.row("weekly")->title()->text(), QStringLiteral("Work"));
    // isVisibleTo() asks whether the label would show if the row did, so the answer does not
    // depend on the state of the window around it.
    EXPECT_TRUE(bed.row("weekly")->subtitle()->isVisibleTo(bed.row("weekly")));
    EXPECT_TRUE(bed.row("weekly")->updateSwitch());
    EXPECT_EQ(bed.row("daily")->title()->text(), QStringLiteral("https://lists.example/daily"));
    EXPECT_FALSE(bed.row("daily")->subtitle()->isVisibleTo(bed.row("daily")));
    const auto list = bed.row(bed.listId());
    // Fatal, because the next lines dereference the row.
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->updateSwitch());
    EXPECT_FALSE(list->subtitle()->isVisibleTo(list));

    // The switch of a downloaded list is stored at once.
    bed.row("weekly")->updateSwitch()->click();
    processEvents();
    // Read back from the database and not from the switch, so that a click that changes only the
    // widget fails here.
    EXPECT_FALSE(bed.db->subscriptionDao().watch("weekly").fetch().manuallyUpdate);
}

// Both answers run on one bed, declining first: the second pass needs the row that the first must
// have left, and it shows that the same button does delete once confirmed.
TEST(SubscriptionScreen, DecliningTheDeleteChangesNothing) {
    SubscriptionScreenBed bed;
    const std::string id = bed.listId();
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        bed.row(id)->action("delete")->click();
        processEvents();
        // The dialog is searched for under the window on each pass. One left over from the
        // declined pass could be found again, so the first answer must also have removed its
        // dialog.
        auto* dialog = bed.window->findChild<DeleteConfirmationDialog*>();
        ASSERT_TRUE(dialog);
        (confirm ? dialog->yesButton() : dialog->cancelButton())->click();
        // The answer reaches the screen on the next turn, and a delete is written at once then.
        processEvents();
        // All three servers belong to the pasted list, since the two downloaded groups were never
        // updated. Confirming therefore takes the servers from 3 to 0 and the groups from 3 to 2.
        const auto servers = selectInt(bed.db.db(), "SELECT count(*) FROM vpns");
        const auto rows = bed.db->subscriptionDao().watchSubscriptions().fetch().size();
        EXPECT_EQ(servers, confirm ? 0 : 3);
        EXPECT_EQ(rows, confirm ? 2u : 3u);
    }
}

TEST(SubscriptionScreen, CopyAndShareHandOnTheShareMessage) {
    SubscriptionScreenBed bed;
    bed.row("weekly")->action("copy")->click();
    // Read directly after the click with no turn of the event loop between, so copying has to
    // finish within the click. The same holds for sharing below.
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(InterfaceLanguage::texts().shareMessagePart1()));
    EXPECT_TRUE(copied.contains(QStringLiteral("skarnelio://")));
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().copiedClipboard());

    bed.row("weekly")->action("share")->click();
    // Fatal, because the lines below index the first entry. A count of exactly one also shows that
    // the copy before it did not go through the share path.
    ASSERT_EQ(bed.share->shared().size(), 1u);
    EXPECT_EQ(bed.share->shared()[0].subject, InterfaceLanguage::texts().appName());
    EXPECT_TRUE(bed.share->shared()[0].text.contains(QStringLiteral("?skarnelio-subscription")));
}

// Opens two forms in turn on one bed: first that of the pasted list, which has no address to edit
// or update from, then that of "weekly", where a bad address is refused before a good one is
// stored.
TEST(SubscriptionForm, ListFormHasNoAddressAndDownloadedOneValidatesIt) {
    SubscriptionScreenBed bed;
    QTest::mouseClick(bed.row(bed.listId()), Qt::LeftButton);
    ASSERT_TRUE(runUntil(
        [&] { return qobject_cast<SubscriptionForm*>(bed.router->currentPage()) != nullptr; }));
    auto* form = qobject_cast<SubscriptionForm*>(bed.router->currentPage());
    EXPECT_FALSE(form->urlField()->isVisibleTo(form));
    EXPECT_FALSE(form->updateButton()->isVisibleTo(form));
    // The servers reach the form after it opens, so the count in the title is compared only once
    // all three are there.
    ASSERT_TRUE(runUntil([&] { return form->serverRows() == 3; }));
    EXPECT_EQ(form->appBar()->title(),
              InterfaceLanguage::texts().subscriptionGroup() + QStringLiteral(" (3)"));

    // The form has to leave the top of the router before the next bed.row() call, which reads the
    // subscription screen as the current page.
    bed.router->pop();
    processEvents();
    QTest::mouseClick(bed.row("weekly"), Qt::LeftButton);
    ASSERT_TRUE(runUntil(
        [&] { return qobject_cast<SubscriptionForm*>(bed.router->currentPage()) != nullptr; }));
    // A new form was opened, so the pointer is fetched again; the earlier one belonged to the
    // popped page.
    form = qobject_cast<SubscriptionForm*>(bed.router->currentPage());
    form->urlField()->setText(QStringLiteral("not an address"));
    form->saveButton()->click();
    // The page must be the very same form, not just another one of its type. The lines below go on
    // typing into it.
    EXPECT_EQ(bed.router->currentPage(), form) << "an invalid address is not saved";
    form->urlField()->setText(QStringLiteral("https://lists.example/renamed"));
    form->remarkField()->setText(QStringLiteral("Home"));
    form->saveButton()->click();
    processEvents();
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().yourChangesSavedSuccessfully());
    // The lookup is by id, which stays "weekly" while address and remark change: saving edits the
    // stored group and does not add a second one.
    const auto stored = bed.db->subscriptionDao().watch("weekly").fetch();
    EXPECT_EQ(stored.url, "https://lists.example/renamed");
    EXPECT_EQ(stored.remark, "Home");
}

// Whatever part of the reply never ends: its chunks, a chunk-size line, a header line, the
// status line.
TEST(SubscriptionForm, AnUpdateWhoseReplyNeverEndsSaysItWasTooLarge) {
    using Part = EndlessReplyServer::Endless;
    // The variant picks the constructor argument of the server: a number for endless chunks, or
    // the name of the line that never ends.
    const std::vector<std::pair<const char*, std::variant<std::size_t, Part>>> cases = {
        {"chunks", std::size_t{1024}},
        {"a chunk-size line", Part::ChunkSizeLine},
        {"a header line", Part::HeaderLine},
        {"the status line", Part::StatusLine},
    };
    for (const auto& [name, endless] : cases) {
        SCOPED_TRACE(name);
        // A new bed for each case, so that the message left in the snack bar by one case cannot
        // satisfy the wait of the next.
        SubscriptionScreenBed bed;
        // std::visit hands the held alternative over with its own type. The lambda is instantiated
        // for both, so EndlessReplyServer needs a constructor for each, and the pointer gives both
        // branches one return type.
        std::unique_ptr<EndlessReplyServer> made = std::visit(
            [](auto part) { return std::make_unique<EndlessReplyServer>(part); }, endless);
        EndlessReplyServer& server = *made;
        // This group is stored after the screen has opened, so its row appears only once the
        // screen follows the change in the database; hence the wait below.
        bed.db->subscriptionDao().upsert(
            Model::Subscription{.url = server.url().toStdString(),
                                .createDate = DateTime::fromSecondsSinceEpoch(3),
                                .id = "endless"});
        ASSERT_TRUE(runUntil([&] { return bed.row("endless") != nullptr; }));
        QTest::mouseClick(bed.row("endless"), Qt::LeftButton);
        ASSERT_TRUE(runUntil(
            [&] { return qobject_cast<SubscriptionForm*>(bed.router->currentPage()) != nullptr; }));
        auto* form = qobject_cast<SubscriptionForm*>(bed.router->currentPage());
        form->updateButton()->click();
        ASSERT_TRUE(runUntil(
            [&] {
                // The message comes only after enough of the reply has been read to be judged too
                // large, which is why this wait has a longer limit of its own.
                return bed.snackBar->lastText() == InterfaceLanguage::texts().httpReplyTooLarge();
            },
            std::chrono::seconds(30)))
            << "shown: " << bed.snackBar->lastText().toStdString();
        // Showing the message is not enough: the client also has to close the connection, or it
        // would go on receiving a reply without an end.
        EXPECT_TRUE(runUntil([&] { return server.clientClosed(); }));
        EXPECT_EQ(bed.db->subscriptionDao().watch("endless").fetch().url,
                  server.url().toStdString())
            << "the subscription stays as it was";
    }
}

// An update whose list holds servers of the user's own pasted list keeps those rows and says how
// many of its links were added and how many were stored already.
TEST(SubscriptionForm, AnUpdateSaysTheLinksStoredAlreadyByCount) {
    // The bed's pasted list already holds the servers of vlessLink(1) and vlessLink(2). Only
    // vlessLink(700) is new to the database.
    SubscriptionScreenBed bed;
    bed.serveList("/provider", QByteArray::fromStdString(vlessLink(1) + "\n" + vlessLink(2) + "\n" +
                                                         vlessLink(700)));
    bed.db->subscriptionDao().upsert(Model::Subscription{.url = bed.listUrl("/provider"),
                                                         .createDate = DateTime(),
                                                         .id = "provider",
                                                         .remark = "Provider"});
    // The id and the group are selected along with the url, so a row that was deleted and added
    // again, or moved to the other group, would show. The fixed order makes the two results
    // comparable.
    const std::string pasted = "SELECT id, url, subscription FROM vpns WHERE subscription = '" +
                               bed.listId() + "' ORDER BY ip";
    const auto before = selectAll(bed.db.db(), pasted);
    // Makes sure there is something to compare; two empty results would be equal as well.
    ASSERT_EQ(before.size(), 3u);
    ASSERT_TRUE(runUntil([&] { return bed.row("provider") != nullptr; }));
    QTest::mouseClick(bed.row("provider"), Qt::LeftButton);
    ASSERT_TRUE(runUntil(
        [&] { return qobject_cast<SubscriptionForm*>(bed.router->currentPage()) != nullptr; }));
    qobject_cast<SubscriptionForm*>(bed.router->currentPage())->updateButton()->click();

    const AppLocalizations& texts = InterfaceLanguage::texts();
    // Three links are served, one new and two stored before, so the text reads 1 added and 2 not
    // added, with all 2 of those given as already added.
    const QString said = texts.subscriptionUpdated() + QLatin1Char('\n') + texts.linksAdded() +
                         QStringLiteral(" 1\n") + texts.linksNotAdded() + QStringLiteral(" 2 (2 ") +
                         texts.linkAlreadyAdded() + QLatin1Char(')');
    ASSERT_TRUE(
        runUntil([&] { return bed.snackBar->lastText() == said; }, std::chrono::seconds(30)))
        << "shown: " << bed.snackBar->lastText().toStdString();
    EXPECT_EQ(selectAll(bed.db.db(), pasted), before);
    // The two known links stay with the pasted list, so the updated group gets just the one new
    // server.
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns WHERE subscription = 'provider'"), 1);
    // One more turn lets work still queued by the update run before the crash reports are checked.
    processEvents();
    EXPECT_TRUE(bed.crashReporter->reports().empty());
}

namespace {

// The subscription screens over one list on loopback, "Provider", with a connection through its
// first server, the notice of a dropped server and a snack bar on a clock of the test's own.
struct DroppingUpdateBed : ScreenTestBed {
    // Builds the state just before the update under test. A first update stores server-0 and
    // server-1, the connection is set to the stored server-0, the notice is attached, and only
    // then is the served list replaced. The order matters: the server has to be stored before it
    // can be connected, and connected before it can be dropped.
    DroppingUpdateBed() {
        // Set before start(), so that the bar already runs on the test's clock when the first
        // message is shown.
        messageClock = &barClock;
        serveList("/provider", QByteArray::fromStdString(vlessLinks(2)));
        provider = Model::Subscription{.url = listUrl("/provider"),
                                       .createDate = DateTime::fromSecondsSinceEpoch(1),
                                       .id = "provider",
                                       .remark = "Provider"};
        db->subscriptionDao().upsert(provider);
        start({SubscriptionScreen::getRoute(container), SubscriptionForm::getRoute(container)});
        runTask(container.read(subscriptionNotifier)->update(provider));
        for (const auto& row :
             db->vpnDao()
                 .watchYourVpnsWithStatus(testClient, {.subscription = "provider"})
                 .fetch()) {
            // The connection takes the row as the database returned it, so that it carries the id
            // under which the server is stored.
            if (row.vpn.remark == "server-0") {
                connection->setState({.state = VpnState::started, .server = row.vpn});
            }
        }
        notice = std::make_unique<DroppedServerNotice>(DroppedServerNotice::Dependencies{
            .connection = connection,
            .database = database(),
            .clientId = testClient,
            .messenger = container.read(scaffoldMessengerKeyProvider),
        });
        processEvents();
        spawnGuarded(router->push(QString::fromLatin1(SubscriptionScreen::location)));
        EXPECT_TRUE(runUntil([&] { return screen() && !screen()->rows().empty(); }));
        // The update that follows leaves server-0 out, keeps server-1 and adds server-2.
        serveList("/provider", QByteArray::fromStdString(vlessLinks(2, "\n", 1)));
        // Puts five minutes between the two updates on the database's clock. The bar's clock is a
        // separate one and does not move here.
        db.clock.advance(std::chrono::minutes(5));
    }
    ~DroppingUpdateBed() {
        // The bar goes before its clock.
        notice.reset();
        // Members declared in this struct are destroyed before those of the base. Without this
        // reset the window, and the bar with it, would outlive barClock and keep a pointer to it.
        window.reset();
    }

    SubscriptionScreen* screen() const {
        return qobject_cast<SubscriptionScreen*>(router->currentPage());
    }
    // Each text the bar shows from now on and for how long, until it rests.
    std::vector<std::pair<QString, std::chrono::milliseconds>> shownUntilRest() {
        using namespace std::chrono_literals;
        std::vector<std::pair<QString, std::chrono::milliseconds>> shown;
        // Time passes only on the bar's clock, so nothing really waits. The limit of 60 s ends the
        // loop if the bar never comes to rest.
        for (auto spent = 0ms; snackBar->isShowing() && spent < 60s; spent += 100ms) {
            // A new entry starts when the text differs from the last one, so two equal messages in
            // a row would count as one.
            if (shown.empty() || shown.back().first != snackBar->lastText()) {
                shown.emplace_back(snackBar->lastText(), 0ms);
            }
            barClock.advance(100ms);
            // Each step is credited to the text that was up before the clock moved. A text seen on
            // 30 passes comes out as 3000 ms.
            shown.back().second += 100ms;
        }
        return shown;
    }

    TestClock barClock;
    Model::Subscription provider;
    std::shared_ptr<StateController<VpnConnectorState>> connection =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    // Held by pointer, as it is created late in the constructor and has to go before the window
    // does.
    std::unique_ptr<DroppedServerNotice> notice;
};

}  // namespace

// An update that drops the server in use tells so and tells its counts, by a group's own update
// and by "refresh all" (whose second list answers later): both messages reach the bar, one after
// the other, each for the bar's whole time.
TEST(SubscriptionForm, TheTwoMessagesOfADroppingUpdateBothShowForTheirTime) {
    using namespace std::chrono_literals;
    // Written out in English, with the remarks of the server and of the group filled in, so this
    // test relies on the interface language being English.
    const QString dropped = QStringLiteral(
        "server-0 is no longer in its subscription group. Provider was updated without it; the "
        "connection goes on until you stop it.");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "refresh all" : "the group's update");
        DroppingUpdateBed bed;
        const AppLocalizations& texts = InterfaceLanguage::texts();
        // server-1 was in the group before: already added.
        const auto countsOf = [&](int added) {
            return texts.subscriptionUpdated() + QLatin1Char('\n') + texts.linksAdded() +
                   QLatin1Char(' ') + QString::number(added) + QLatin1Char('\n') +
                   texts.linksNotAdded() + QStringLiteral(" 1 (1 ") + texts.linkAlreadyAdded() +
                   QLatin1Char(')');
        };
        // The new list holds server-1 and server-2, and only server-2 is new: 1 added, 1 not
        // added.
        QString counts = countsOf(1);
        if (all) {
            // The delay makes this list answer after the provider's, so the notice of the dropped
            // server can come up while the refresh is still running.
            bed.lists.setReply(
                QStringLiteral("/later"),
                FakeHttpServer::Reply::text(200, QByteArray::fromStdString(vlessLink(900)))
                    .withDelay(300ms));
            bed.db->subscriptionDao().upsert(
                Model::Subscription{.url = bed.listUrl("/later"),
                                    .createDate = DateTime::fromSecondsSinceEpoch(2),
                                    .id = "later"});
            // A refresh of all groups reports one sum: server-2 and the single link of the later
            // list make 2 added, while server-1 remains the one already added.
            counts = countsOf(2);
            bed.screen()->refreshAllButton()->click();
        } else {
            QTest::mouseClick(bed.screen()->rows().front(), Qt::LeftButton);
            ASSERT_TRUE(runUntil(
                [&] { return qobject_cast<SubscriptionForm*>(bed.router->currentPage()); }));
            qobject_cast<SubscriptionForm*>(bed.router->currentPage())->updateButton()->click();
        }
        // One text waiting means that the other is being shown. The bar's clock stands still
        // meanwhile, so the first message cannot run out before the second arrives.
        ASSERT_TRUE(runUntil([&] { return bed.snackBar->waitingTexts().size() == 1; }, 30s))
            << "shown: " << bed.snackBar->lastText().toStdString();
        const auto shown = bed.shownUntilRest();
        ASSERT_EQ(shown.size(), 2u);
        // Which message comes first is left open; only the presence of both is required.
        const QStringList seen{shown[0].first, shown[1].first};
        EXPECT_TRUE(seen.contains(dropped)) << seen.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(seen.contains(counts)) << seen.join(QStringLiteral(" | ")).toStdString();
        for (const auto& [text, time] : shown) {
            // At least the full time, since the measurement moves in steps of 100 ms and may come
            // out longer.
            EXPECT_GE(time, SnackBarHost::showTime) << text.toStdString();
        }
    }
}
