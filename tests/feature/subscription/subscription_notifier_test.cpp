// Subscriptions over a real temporary encrypted database and the fake list and location servers.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/add_server/base64_shapes.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/import_test_bed.h"
#include "feature/settings/settings_preferences.h"
#include "feature/subscription/subscription_notifier.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

// Milliseconds in a minute, the unit of the test clock and of the stored date of the last run:
// 1441 minutes are 86,460,000.
constexpr std::int64_t minute = 60'000;

// The fixture of these tests: the import bed's database, list server, importer and crash reporter,
// with a notifier and stored preferences added. Each test makes its own bed, drives the notifier
// with runTask, and then reads the result from the database, the notifier's state and the requests
// the list server got.
struct SubscriptionBed : ImportTestBed {
    SubscriptionBed() {
        // The members are built before this body runs, so the folder already exists when the store
        // opens its file there. The preferences must come before the notifier, which is given
        // them.
        store = SharedPreferences::open(SharedPreferences::filePathIn(folder.path()));
        preferences = std::make_shared<SharedPreferencesRepository>(
            store, std::make_shared<FakeDataProtection>());
        // The notifier shares the bed's crash reporter, so a test can read in crashReporter
        // whether a refresh reported anything.
        notifier = std::make_shared<SubscriptionNotifier>(importer, preferences, crashReporter);
    }

    // A stored subscription of the list at `path`, served with `links` links.
    // Each list has servers of its own.
    Model::Subscription addList(const char* id, const char* path, int links, bool manually = true,
                                bool automatically = true) {
        // The third argument is the number of the first link: a first list of 3 links serves 1000,
        // 1001 and 1002.
        serveList(path, QByteArray::fromStdString(vlessLinks(links, "\n", m_nextLink)));
        // The next list starts 100 numbers later, at 1100 after 1000. A list of more than 100
        // links would run into the next one's, and links held by another group count as already
        // added, which would upset the counts.
        m_nextLink += 100;
        Model::Subscription row{.url = listUrl(path),
                                .createDate = DateTime::fromSecondsSinceEpoch(1'600'000'000),
                                .id = id,
                                .remark = std::string(path),
                                .manuallyUpdate = manually,
                                .automaticallyUpdate = automatically};
        // Only the subscription is stored here. Its servers come with the first update, so a test
        // that needs some must run one first. The row returned is a copy: a later sync date has to
        // be read from the database.
        db->subscriptionDao().upsert(row);
        return row;
    }
    std::int64_t serversOf(const char* id) {
        return selectInt(
            db.db(), "SELECT count(*) FROM vpns WHERE subscription = '" + std::string(id) + "'");
    }
    // Counts the requests for this path since the bed was made, so the number grows from one run
    // to the next within a test.
    std::size_t downloads(const char* path) {
        return lists.requestsTo(QString::fromLatin1(path)).size();
    }

    // Declared before the store, the preferences and the notifier, so it is destroyed after them
    // and the directory outlasts the bed's own hold on the file in it.
    QTemporaryDir folder;
    std::shared_ptr<SharedPreferences> store;
    std::shared_ptr<SharedPreferencesRepository> preferences;
    std::shared_ptr<SubscriptionNotifier> notifier;
    int m_nextLink = 1000;
};

}  // namespace

// One list in a new bed for each case; whether the run was due shows in the download count. With
// no interval set, 1440 minutes is not yet due and 1441 is, so the interval must be exceeded, not
// just reached.
TEST(SubscriptionRefresh, AutomaticRunIsDueAfterTheInterval) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> minutesAgo;  // of the last run; none: never ran
        std::optional<int> interval;
        bool runs;
    };
    const Case cases[] = {
        {"never ran", std::nullopt, std::nullopt, true},
        {"1439 minutes ago", 1439, std::nullopt, false},
        {"1440 minutes ago", 1440, std::nullopt, false},
        {"1441 minutes ago", 1441, std::nullopt, true},
        {"custom interval passed", 61, 60, true},
        {"custom interval not passed", 59, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubscriptionBed bed;
        bed.addList("auto", "/auto", 2);
        // The test clock moves only when a test advances it, so this value can be compared exactly
        // with the date the run saves.
        const std::int64_t now = bed.db.clock.nowMilliseconds();
        if (c.minutesAgo) {
            bed.preferences->setLastCheckedUpdateSubscriptionsDate(now - *c.minutesAgo * minute);
        }
        // The interval is in minutes. Without one the default applies, which the cases above place
        // at 1440.
        if (c.interval) {
            SettingsPreferences::set<SettingsPreferences::Field::autoUpdateSubscriptionInterval>(
                *bed.preferences, *c.interval);
        }
        runTask(bed.notifier->updateAutomaticallyAll());
        EXPECT_EQ(bed.downloads("/auto"), c.runs ? 1u : 0u);
        EXPECT_EQ(bed.serversOf("auto"), c.runs ? 2 : 0);
        // A run that was due saves its own moment, from which the next interval is counted.
        if (c.runs) {
            EXPECT_EQ(bed.preferences->getLastCheckedUpdateSubscriptionsDate(), now);
        }
    }
}

TEST(SubscriptionRefresh, OnlyBothFlagsRefreshAutomaticallyAndListsNever) {
    SubscriptionBed bed;
    bed.addList("both", "/both", 1);
    bed.addList("manual-only", "/manual-only", 1, true, false);
    bed.addList("auto-only", "/auto-only", 1, false, true);
    // Both flags are set, so only the address, which is a list's name and not a URL, can keep this
    // row out of the runs.
    bed.db->subscriptionDao().upsert(Model::Subscription{.url = "List(2)-pasted",
                                                         .createDate = DateTime(),
                                                         .id = "pasted",
                                                         .manuallyUpdate = true,
                                                         .automaticallyUpdate = true});
    // No earlier run is stored, so this one is due at once.
    runTask(bed.notifier->updateAutomaticallyAll());
    EXPECT_EQ(bed.downloads("/both"), 1u);
    EXPECT_EQ(bed.downloads("/manual-only"), 0u);
    EXPECT_EQ(bed.downloads("/auto-only"), 0u);

    // By hand every one that takes part in updates, still no list.
    runTask(bed.notifier->updateAll());
    // The counts include the automatic run before: one download then and one now.
    EXPECT_EQ(bed.downloads("/both"), 2u);
    EXPECT_EQ(bed.downloads("/manual-only"), 1u);
    EXPECT_EQ(bed.downloads("/auto-only"), 0u);
    // Two requests for /both and one for /manual-only make three, so the pasted list caused none
    // under any path.
    EXPECT_EQ(bed.lists.requestCount(), 3u);
    runTask(bed.notifier->update(bed.db->subscriptionDao().watch("pasted").fetch()));
    EXPECT_EQ(bed.lists.requestCount(), 3u);
}

TEST(SubscriptionRefresh, ReplacesTheServersInOneGoAndKeepsThemWhenTheListIsBad) {
    SubscriptionBed bed;
    const auto row = bed.addList("sub", "/sub", 3);
    runTask(bed.notifier->update(row));
    ASSERT_EQ(bed.serversOf("sub"), 3);
    const auto synced = bed.db->subscriptionDao().watch("sub").fetch().lastSyncDate;
    ASSERT_TRUE(synced);

    // The first list held 1000, 1001 and 1002. This one keeps 1000 and brings 100, so two rows
    // must remain and 1001 must be gone.
    bed.serveList("/sub", QByteArray::fromStdString(vlessLink(100) + "\n" + vlessLink(1000)));
    // Without this step both updates would happen at the same moment and the later sync date could
    // not be greater.
    bed.db.clock.advance(std::chrono::minutes(5));
    runTask(bed.notifier->update(row));
    EXPECT_EQ(bed.serversOf("sub"), 2);
    EXPECT_EQ(
        selectInt(bed.db.db(), "SELECT count(*) FROM vpns WHERE url = '" + vlessLink(1001) + "'"),
        0);
    const auto later = bed.db->subscriptionDao().watch("sub").fetch().lastSyncDate;
    EXPECT_GT(later, synced);

    // Only bad links: the old rows and the old sync date stay.
    bed.serveList("/sub", "trojan://p@10.0.0.1:443\nvless://x@10.0.0.2:bad?y=1");
    bed.db.clock.advance(std::chrono::minutes(5));
    // This update ends without an error, unlike one whose body holds no links at all, which throws
    // ListWithoutLinksError.
    runTask(bed.notifier->update(row));
    EXPECT_EQ(bed.serversOf("sub"), 2);
    EXPECT_EQ(bed.db->subscriptionDao().watch("sub").fetch().lastSyncDate, later);
    for (const auto& server :
         bed.db->vpnDao().watchYourVpnsWithStatus(testClient, {.subscription = "sub"}).fetch()) {
        EXPECT_FALSE(server.vpn.isPublic);
    }
}

// A server the user added by hand and one of a list they pasted have the address, port and
// protocol of servers of a subscription: the subscription's import and its updates leave both as
// they are stored, count those links as already added, and refresh only their own rows.
TEST(SubscriptionRefresh, TheUsersServersOfTheSameKeyStayThroughImportAndUpdates) {
    SubscriptionBed bed;
    const auto submit = [&](const std::string& text, std::shared_ptr<ImportContext> context) {
        return runTask(bed.importer->submit(text, std::move(context), std::nullopt));
    };
    submit(renamed(vlessLink(1001), "by-hand"), std::make_shared<ImportContext>(true));
    submit(renamed(vlessLink(1002), "my-list") + "\n" + vlessLink(7),
           std::make_shared<ImportContext>());
    // Selects by the addresses of links 1001 and 1002 and not by id, so a second row for either
    // address would show up as well. The id is among the columns, so a row written anew under
    // another id would also differ.
    const std::string own =
        "SELECT id, url, remark, config, public, ifnull(subscription, '') FROM vpns"
        " WHERE ip IN ('10.0.4.2', '10.0.4.3') ORDER BY ip";
    const auto before = selectAll(bed.db.db(), own);
    // If the query matched nothing, the comparisons below would hold for two empty results and
    // prove nothing.
    ASSERT_EQ(before.size(), 2u);

    // Serves 1000, 1001 and 1002. The user holds the last two, so one server is imported and two
    // are refused as already added.
    bed.serveList("/provider", QByteArray::fromStdString(vlessLinks(3, "\n", 1000)));
    auto context = std::make_shared<ImportContext>();
    const auto imported = submit(bed.listUrl("/provider"), context);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(context->refused.alreadyAdded, 2u);
    ASSERT_TRUE(imported.front().subscription);
    const std::string id = *imported.front().subscription;
    EXPECT_EQ(selectAll(bed.db.db(), own), before);

    const auto subscription = bed.db->subscriptionDao().watch(id).fetch();
    // The second pass replaces a row that an update wrote, where the first replaces one from the
    // import. The lists end in 1101 and then 1102, so each pass adds one server and finds 1001 and
    // 1002 already added.
    for (const int update : {1, 2}) {
        SCOPED_TRACE(update);
        // The provider's own server moves: its row is replaced, the user's rows are not.
        bed.serveList("/provider", QByteArray::fromStdString(vlessLinks(2, "\n", 1001) + "\n" +
                                                             vlessLink(1100 + update)));
        const ImportCounts counts = runTask(bed.notifier->update(subscription));
        EXPECT_EQ(counts.added, 1u);
        EXPECT_EQ(counts.notAdded.alreadyAdded, 2u);
        EXPECT_EQ(counts.notAdded.total(), 2u);
        EXPECT_EQ(selectAll(bed.db.db(), own), before);
        EXPECT_EQ(bed.serversOf(id.c_str()), 1);
        EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns WHERE url = '" +
                                             vlessLink(1100 + update) + "'"),
                  1);
    }
    // The four are 1001 added by hand, 1002 and 7 of the pasted list, and the provider's one
    // current server.
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 4);
    processEvents();
    EXPECT_TRUE(bed.crashReporter->reports().empty());
}

// An update rewrites the rows of its group, but counts as added only the servers the group did
// not hold before it: one kept and one new say "added 1", and the kept one is already added.
TEST(SubscriptionRefresh, AnUpdateCountsAsAddedOnlyServersNewToItsGroup) {
    SubscriptionBed bed;
    const auto row = bed.addList("sub", "/sub", 1);
    ImportCounts counts = runTask(bed.notifier->update(row));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.notAdded.total(), 0u);

    // Link 1000 is the one addList served before, and 1001 is new.
    bed.serveList("/sub", QByteArray::fromStdString(vlessLinks(2, "\n", 1000)));
    counts = runTask(bed.notifier->update(row));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.notAdded.alreadyAdded, 1u);
    EXPECT_EQ(counts.notAdded.total(), 1u);
    EXPECT_EQ(bed.serversOf("sub"), 2);

    // The same list again adds nothing; a server that moved to another address is new.
    counts = runTask(bed.notifier->update(row));
    EXPECT_EQ(counts.added, 0u);
    EXPECT_EQ(counts.notAdded.alreadyAdded, 2u);
    bed.serveList("/sub",
                  QByteArray::fromStdString(vlessLink(1000) + "\n" + vlessLink(1001, "10.9.9.9")));
    // Link 1001 comes back under another address, which makes it a new server: one added, one
    // already there, and the row with the old address is gone.
    counts = runTask(bed.notifier->update(row));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.notAdded.alreadyAdded, 1u);
    EXPECT_EQ(bed.serversOf("sub"), 2);
}

// A refresh reads the list in every shape of base64 that tools write. A body without links fails
// the refresh with that error and keeps the servers, where it once passed as an empty success.
TEST(SubscriptionRefresh, EveryBase64ShapeRefreshesAndABodyWithoutLinksFails) {
    SubscriptionBed bed;
    const auto row = bed.addList("sub", "/sub", 1);
    for (const auto& shape : base64Shapes(base64ShapesList())) {
        SCOPED_TRACE(shape.name);
        // Goes back to a single server before each shape. Otherwise the three servers of the shape
        // before would satisfy the check even if this one were not read.
        bed.serveList("/sub", QByteArray::fromStdString(vlessLink(500)));
        runTask(bed.notifier->update(row));
        ASSERT_EQ(bed.serversOf("sub"), 1);
        bed.serveList("/sub", QByteArray::fromStdString(shape.text));
        runTask(bed.notifier->update(row));
        EXPECT_EQ(bed.serversOf("sub"), 3);
    }
    // The group still holds the three servers of the last shape, and these are the ones each
    // failed refresh must leave.
    for (const auto& body : bodiesWithoutLinks()) {
        SCOPED_TRACE(body.name);
        bed.serveList("/sub", QByteArray::fromStdString(body.text));
        EXPECT_THROW(runTask(bed.notifier->update(row)), ListWithoutLinksError);
        EXPECT_EQ(bed.serversOf("sub"), 3);
        // The flag must be cleared on the way out of a failure too, or the state would show a
        // refresh that has already ended.
        EXPECT_FALSE(bed.notifier->state().updating);
    }
}

TEST(SubscriptionRefresh, DeadListDoesNotStopTheOthers) {
    SubscriptionBed bed;
    bed.addList("first", "/first", 1);
    auto dead = bed.addList("dead", "/dead", 1);
    bed.lists.setReply(QStringLiteral("/dead"), FakeHttpServer::Reply::closed());
    bed.addList("last", "/last", 2);

    // updateAll hands the failure back in its outcome and does not throw it, so the counts of the
    // other lists are not lost.
    const SubscriptionNotifier::RunOutcome outcome = runTask(bed.notifier->updateAll());
    ASSERT_TRUE(outcome.lastFailure);
    EXPECT_THROW(std::rethrow_exception(outcome.lastFailure), HttpError);
    // The counts of the others come beside the failure.
    EXPECT_EQ(outcome.refreshed, 2u);
    // One server of /first and two of /last.
    EXPECT_EQ(outcome.counts.added, 3u);
    EXPECT_EQ(outcome.counts.notAdded.total(), 0u);
    EXPECT_EQ(bed.serversOf("first"), 1);
    EXPECT_EQ(bed.serversOf("last"), 2);
    // The date of the run is saved even though one list failed.
    EXPECT_EQ(bed.preferences->getLastCheckedUpdateSubscriptionsDate(),
              bed.db.clock.nowMilliseconds());
    EXPECT_FALSE(bed.notifier->state().updatingAll);
    EXPECT_FALSE(bed.notifier->state().updating);

    // The automatic run does not fail: it logs the dead list, a failure of the network, which no
    // crash report is for.
    bed.preferences->setLastCheckedUpdateSubscriptionsDate(0);
    const std::size_t reports = bed.crashReporter->reports().size();
    const LogCapture log;
    // The run above saved the current moment as its date; only the reset to 0 makes this automatic
    // run due.
    runTask(bed.notifier->updateAutomaticallyAll());
    processEvents();
    EXPECT_EQ(log.matching(LogLevel::Warning, "updateAutomaticallyAll: HttpError").size(), 1u)
        << log.dump();
    EXPECT_EQ(bed.crashReporter->reports().size(), reports);
}

TEST(SubscriptionRefresh, RunOfAllGuardOutlivesOpeningASubscription) {
    SubscriptionBed bed;
    bed.addList("slow", "/slow", 1);
    bed.lists.setReply(
        QStringLiteral("/slow"),
        FakeHttpServer::Reply::text(200, QByteArray::fromStdString(vlessLink(1))).withDelay(100ms));
    // The run starts at the call, before the event loop turns: updatingAll is already set on the
    // next line. The delayed reply then keeps it under way while the test goes on.
    auto run = bed.notifier->updateAll();
    ASSERT_TRUE(bed.notifier->state().updatingAll);
    // Opening another subscription changes the state the notifier shows, but must not clear the
    // mark of the run under way, or a second run could start beside it.
    bed.notifier->init(Model::Subscription{.url = "https://other.example/x"});
    EXPECT_TRUE(bed.notifier->state().updatingAll);
    // Both calls finish without downloading anything, because the first run is still going; the
    // single request counted below shows it.
    runTask(bed.notifier->updateAutomaticallyAll());
    runTask(bed.notifier->updateAll());
    runTask(std::move(run));
    EXPECT_EQ(bed.downloads("/slow"), 1u);
    EXPECT_FALSE(bed.notifier->state().updatingAll);
}

TEST(SubscriptionList, PagesOfTwentyAfterTheFirstForty) {
    SubscriptionBed bed;
    // The group must have its row before the links are submitted into it by the id "big".
    bed.db->subscriptionDao().upsert(
        Model::Subscription{.url = "List(45)-x", .createDate = DateTime(), .id = "big"});
    runTask(bed.importer->submitAll(
        [] {
            std::vector<std::string> links;
            for (int i = 0; i < 45; ++i) {
                links.push_back(vlessLink(i));
            }
            return links;
        }(),
        false, std::string("big"), std::make_shared<ImportContext>()));
    bed.notifier->init(bed.db->subscriptionDao().watch("big").fetch());
    // The first page arrives through the event loop, not within init, so the test waits for it.
    ASSERT_TRUE(runUntil([&] { return !bed.notifier->state().vpns.empty(); }));
    EXPECT_EQ(bed.notifier->state().vpns.size(), 40u);
    EXPECT_EQ(bed.notifier->state().currentBatch, 40);
    EXPECT_TRUE(bed.notifier->state().loading);

    bed.notifier->fetchMore();
    ASSERT_TRUE(runUntil([&] { return bed.notifier->state().vpns.size() == 45; }));
    // All 45 are shown, 40 and then 5, yet loading stays set. It is cleared only by the next
    // fetchMore, which finds nothing further, and that happens within the call.
    EXPECT_TRUE(bed.notifier->state().loading);
    bed.notifier->fetchMore();
    EXPECT_FALSE(bed.notifier->state().loading);
}

TEST(SubscriptionShareLink, BothKindsComeBackAsNewSubscriptionsInAnotherDatabase) {
    SubscriptionBed bed;
    const auto address = bed.addList("address", "/shared", 2);
    // Several links pasted together become a subscription of their own, whose address starts with
    // "List(" and is looked up below.
    runTask(bed.importer->submit(vlessLinks(3), std::make_shared<ImportContext>(), std::nullopt));
    const auto pasted = [&] {
        for (const auto& row : bed.db->subscriptionDao().watchSubscriptions().fetch()) {
            if (row.url.starts_with("List(")) {
                return row;
            }
        }
        // Without such a row the test cannot go on, so it fails here.
        throw std::runtime_error("no list subscription");
    }();

    // A fresh installation with the same link key: its list address is downloaded from the list
    // server as it is.
    ImportTestBed other;
    const std::string addressLink = bed.notifier->createSkarnelioSubscriptionUrl(address);
    const std::string listLink = bed.notifier->createSkarnelioSubscriptionUrl(pasted);
    ASSERT_TRUE(OwnLinkCodec::isSubscriptionLink(addressLink));
    ASSERT_TRUE(OwnLinkCodec::isSubscriptionLink(listLink));

    const auto fromList =
        runTask(other.importer->submit(listLink, std::make_shared<ImportContext>(), std::nullopt));
    EXPECT_EQ(fromList.size(), 3u);
    const auto listRows = other.db->subscriptionDao().watchSubscriptions().fetch();
    ASSERT_EQ(listRows.size(), 1u);
    EXPECT_FALSE(listRows[0].url.starts_with("http"));

    const auto fromAddress = runTask(
        other.importer->submit(addressLink, std::make_shared<ImportContext>(), std::nullopt));
    EXPECT_EQ(fromAddress.size(), 2u);
    // The first bed only stored this subscription and never updated it, so the one request comes
    // from the import into the other database.
    EXPECT_EQ(bed.lists.requestsTo(QStringLiteral("/shared")).size(), 1u);
    const auto rows = other.db->subscriptionDao().watchSubscriptions().fetch();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].url, address.url);
}

TEST(SubscriptionNotifier, DeleteTakesTheServersWithIt) {
    SubscriptionBed bed;
    const auto row = bed.addList("gone", "/gone", 2);
    runTask(bed.notifier->update(row));
    ASSERT_EQ(bed.serversOf("gone"), 2);
    // The deletion is finished when the call returns, so the rows can be checked without running
    // the event loop.
    bed.notifier->deleteSubscription("gone");
    EXPECT_EQ(bed.serversOf("gone"), 0);
    EXPECT_TRUE(bed.db->subscriptionDao().watchSubscriptions().fetch().empty());
}

TEST(SubscriptionNotifier, DeleteDuringARefreshStaysDeleted) {
    SubscriptionBed bed;
    const auto row = bed.addList("gone", "/gone", 2);
    runTask(bed.notifier->update(row));
    ASSERT_EQ(bed.serversOf("gone"), 2);
    bed.lists.setReply(QStringLiteral("/gone"),
                       FakeHttpServer::Reply::text(200, QByteArray::fromStdString(vlessLinks(3)))
                           .withDelay(200ms));

    auto refresh = bed.notifier->update(row);
    // The first update made one request, so the second tells that the refresh has reached the
    // server. The reply is held back for 200 ms, which places the deletion between the request and
    // its answer.
    ASSERT_TRUE(runUntil([&] { return bed.downloads("/gone") == 2; }));
    bed.notifier->deleteSubscription("gone");
    // The refresh still ends normally, but the three servers in its late reply must not be
    // written.
    runTask(std::move(refresh));

    EXPECT_EQ(bed.serversOf("gone"), 0);
    // Counts the whole table, since a server written without its group would escape the check
    // above.
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 0);
    EXPECT_TRUE(bed.db->subscriptionDao().watchSubscriptions().fetch().empty());
    EXPECT_FALSE(bed.notifier->state().updating);
}
