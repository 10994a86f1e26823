/*
 * Runs the worker that downloads the free server list against a real database in a temporary
 * folder, two local fake mirrors and a clock moved by hand. A test stores rows, chooses what the
 * mirrors reply, creates a worker through the fixture and runs one pass or the periodic loop, then
 * compares table rows, log lines, reported messages and request counts. Downloads take real time
 * on the event loop, while the search delay and the period between passes follow the test clock,
 * so a test must advance that clock to see them happen.
 */
#include "core/syncing/remote_worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"
#include "core/syncing/best_server_search.h"
#include "core/syncing/free_list_fixture.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/test_clock.h"

namespace F = FreeListFixture;
using Reply = FakeHttpServer::Reply;
using testing::HasSubstr;

namespace {

// Servers stored with this owner count as the user's own. One query below repeats the value as a
// literal, so the two have to change together.
constexpr const char* clientId = "740213221";
// Every column of the servers but the synchronisation date, which the worker sets on the user's
// public servers.
constexpr const char* everyOtherColumn =
    "SELECT id, ip, port, country, city, owner, config, url, protocol, remark, subscription,"
    " details, public, create_date, update_date, deletion_date FROM vpns";

// Stands in for the search and finishes at once, so a test can tell how often the worker started
// it without any server being measured.
class CountingSearch final : public BestServerSearch {
public:
    QCoro::Task<void> findBestServers() override {
        ++calls;
        co_return;
    }
    int calls = 0;
};

// Keeps the errors that reach the guarded zone.
class ZoneRecorder final {
public:
    // Installing a handler returns the one it replaces, which is kept so that the destructor can
    // put it back. The handler writes to this object, so it must not stay installed after the
    // object is gone.
    ZoneRecorder()
        : m_previous(
              GuardedZone::installHandler([this](std::exception_ptr error, const std::string&) {
                  errors.push_back(describeError(error));
              })) {}
    ~ZoneRecorder() { GuardedZone::installHandler(m_previous); }
    std::vector<std::string> errors;

private:
    // Declared after the error list on purpose of order: members are built in declaration order,
    // so the list exists before the handler that appends to it is installed.
    GuardedZone::Handler m_previous;
};

// isPublic is left at its default, which counts as public; a test that needs a private server has
// to clear it with copyWith.
Vpn storedServer(const std::string& id, const std::string& owner, const std::string& ip,
                 DateTime created) {
    return Vpn{.ip = ip,
               .port = 443,
               .country = "nl",
               .config = R"({"protocol":"vless"})",
               .createDate = created,
               .id = id,
               .owner = owner,
               .remark = "stored " + id,
               .protocol = VPNProtocol::vless};
}

class RemoteWorkerTest : public testing::Test {
protected:
    // The database options refer to the folder and the clock, so those two members must stay
    // declared before the database: they are then built before it and destroyed after it.
    RemoteWorkerTest()
        : database(std::make_shared<Database>(
              Database::Options{.locateFile =
                                    [this] {
                                        return std::filesystem::path(folder.path().toStdString()) /
                                               "skarnelio.sqlite";
                                    },
                                .key = "a test key",
                                .clock = &clock})) {
        // Both mirrors start with a 404, so a test that wants a successful download has to set a
        // reply itself.
        mirror1.setReply(QStringLiteral("/master/privacypolicy.json"), Reply::text(404, {}));
        mirror2.setReply(QStringLiteral("/privacypolicy.json"), Reply::text(404, {}));
    }

    // The worker gets the search pointer as it is at this moment, while the installation date is
    // read through a callback each time it is asked for. The callbacks and the clock belong to the
    // fixture, so a worker must not outlive it.
    std::unique_ptr<RemoteWorker> worker(std::string client = clientId,
                                         std::chrono::milliseconds receiveTimeout = 2s) {
        HttpRequestOptions download;
        download.connectTimeout = 2s;
        download.receiveTimeout = receiveTimeout;
        // Limits the whole download in real time, which keeps the tests with a hanging mirror
        // short.
        download.totalTimeout = 1500ms;
        return std::make_unique<RemoteWorker>(
            database, search,
            RemoteWorker::Options{
                .clientId = std::move(client),
                .source =
                    {.mirrors =
                         {mirror1.url(QStringLiteral("/master/privacypolicy.json")).toStdString(),
                          mirror2.url(QStringLiteral("/privacypolicy.json?dl=1")).toStdString()},
                     .listKey = F::listKey,
                     .entryKey = F::entryKey},
                .download = download,
                .clock = &clock,
                .installationDate = [this] { return installationDate; },
                .reportMessage = [this](const std::string& m) { reports.push_back(m); }});
    }

    // The first mirror is left as it is, so with its 404 in place a successful pass goes through
    // the fallback to the second.
    void serveOnSecondMirror(const std::string& file) {
        mirror2.setReply(QStringLiteral("/privacypolicy.json"),
                         Reply::text(200, QByteArray::fromStdString(file)));
    }

    // Turns each result row into one string with its columns joined by a bar, so whole tables can
    // be compared at once: id free-1, speed 25.5 and a true status give free-1|25.5|1. A null
    // column reads NULL.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        database->select(sql, {}, [&](const SqliteStatement& statement) {
            std::string row;
            for (int i = 0; i < statement.columnCount(); ++i) {
                row += (i ? "|" : "") +
                       (statement.isNull(i) ? std::string("NULL") : statement.readText(i));
            }
            out.push_back(row);
        });
        return out;
    }
    // Includes last_sync_date, so it suits tests without public servers of the user, whose date
    // the worker changes on its own.
    std::vector<std::string> serverRows() { return rows("SELECT * FROM vpns ORDER BY id"); }
    std::vector<std::string> statusRows() { return rows("SELECT * FROM vpn_statuses ORDER BY id"); }
    std::vector<std::string> ids() { return rows("SELECT id FROM vpns ORDER BY id"); }

    // Another owner's server from two days ago, which a successful pass removes.
    void storeOldFreeServer() {
        database->vpnDao().upsert(
            storedServer("old-free", "maker", "198.51.100.1",
                         DateTime::fromClock(clock.now() - std::chrono::hours(48))));
    }

    QTemporaryDir folder;
    TestClock clock;
    std::shared_ptr<Database> database;
    FakeHttpServer mirror1;
    FakeHttpServer mirror2;
    std::shared_ptr<CountingSearch> search = std::make_shared<CountingSearch>();
    std::optional<std::int64_t> installationDate;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(RemoteWorkerTest, TheNextMirrorServesWhenTheFirstFails) {
    storeOldFreeServer();
    serveOnSecondMirror(
        F::file({F::server("free-1", "203.0.113.1", 443), F::server("free-2", "203.0.113.2", 8443)},
                {F::status("free-1", 25.5)}));
    const LogCapture capture;
    auto remote = worker();
    runTask(remote->downloadServers());

    // The old server is gone as well: a successful pass replaces the other owners' servers instead
    // of adding to them.
    EXPECT_EQ(ids(), (std::vector<std::string>{"free-1", "free-2"}));
    EXPECT_EQ(rows("SELECT id, speed, status FROM vpn_statuses"),
              (std::vector<std::string>{"free-1|25.5|1"}));
    // A downloaded server belongs to someone else, so it gets no synchronisation date.
    EXPECT_EQ(rows("SELECT last_sync_date FROM vpns WHERE id = 'free-1'"),
              (std::vector<std::string>{"NULL"}));
    EXPECT_EQ(capture.matching(LogLevel::Info, "2 VPNs inserted successfully.").size(), 1u)
        << capture.dump();
    EXPECT_EQ(capture.matching(LogLevel::Info, "1 VPN statuses inserted successfully.").size(), 1u);
    EXPECT_TRUE(reports.empty());
    // One request each shows that the failed mirror was not tried again before moving on.
    ASSERT_EQ(mirror1.requestCount(), 1u);
    ASSERT_EQ(mirror2.requestCount(), 1u);
    EXPECT_EQ(mirror2.requests()[0].queryValue(QStringLiteral("dl")), QStringLiteral("1"));
}

// A mirror that accepts the request and never answers, or answers without end or too slowly, is
// given up after its time-out, its overall deadline or the size cap, and the next mirror serves.
TEST_F(RemoteWorkerTest, AHungOrEndlessMirrorIsLeftForTheNext) {
    const std::string file = F::file({F::server("free-1", "203.0.113.1", 443)}, {});
    serveOnSecondMirror(file);
    struct Case {
        const char* name;
        Reply firstMirror;
    };
    // The oversized body has 16,777,217 bytes, one more than 16 MiB. The slow one would send about
    // seven bytes before the overall limit of 1,500 ms ends it.
    const std::vector<Case> cases = {
        {"no answer", Reply::stalled()},
        {"a body that never ends", Reply::stalledBody(200, QByteArray(64, 'A'))},
        {"a body over the cap", Reply::text(200, QByteArray(16 * 1024 * 1024 + 1, 'A'))},
        // Each byte comes before the receive time-out of 300 ms; the overall deadline ends it.
        {"a body of one byte every 200 ms", Reply::trickle(200, 200ms)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the server stored in the previous round would satisfy the check even if
        // this round downloaded nothing.
        database->execute("DELETE FROM vpns", {}, {"vpns"});
        mirror1.setReply(QStringLiteral("/master/privacypolicy.json"), c.firstMirror);
        auto remote = worker(clientId, 300ms);
        runTask(remote->downloadServers());
        EXPECT_EQ(ids(), (std::vector<std::string>{"free-1"}));
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(RemoteWorkerTest, AFailedDownloadOrDecodingChangesNothing) {
    Json unknownProtocol = F::server("free-3", "203.0.113.3", 443);
    unknownProtocol["protocol"] = "carrier-pigeon";
    // Mirrors that do not answer are the network's failure, logged as a warning; a file that
    // does not decode is logged and reported.
    struct Case {
        const char* name;
        std::optional<std::string> secondMirror;  // nothing: both mirrors are down
        const char* reason;
        LogLevel level;
        bool reported;
    };
    // The file with the unknown protocol also holds a valid server, so the case shows that a
    // partly readable list is not stored in part.
    const std::vector<Case> cases = {
        {"both mirrors down", std::nullopt, "All URLs failed", LogLevel::Warning, false},
        {"an unknown protocol",
         F::file({F::server("free-1", "203.0.113.1", 443), unknownProtocol}, {}), "ArgumentError",
         LogLevel::Fine, true},
        {"no base64", std::string("<html>moved</html>"), "FormatError", LogLevel::Fine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        storeOldFreeServer();
        // A status row is stored too, so that a failure which wiped just the statuses would be
        // noticed.
        database->vpnStatusDao().upsert(VpnStatus{.speed = 3,
                                                  .status = true,
                                                  .createDate = DateTime::fromClock(clock.now()),
                                                  .id = "old-free"});
        if (c.secondMirror) {
            serveOnSecondMirror(*c.secondMirror);
        } else {
            // The first mirror stays closed for the later rounds, which still work because the
            // second one gets a new reply each time.
            mirror1.close();
            mirror2.setReply(QStringLiteral("/privacypolicy.json"), Reply::closed());
        }
        // Taken after the rows are stored and before the worker exists, so any difference later
        // comes from the pass.
        const auto servers = serverRows();
        const auto statuses = statusRows();
        const LogCapture capture;
        auto remote = worker();
        runTask(remote->downloadServers());

        EXPECT_EQ(serverRows(), servers);
        EXPECT_EQ(statusRows(), statuses);
        const auto logged = capture.matching(c.level, "Isolate process error: ");
        ASSERT_EQ(logged.size(), 1u) << capture.dump();
        EXPECT_THAT(logged[0].message, HasSubstr(c.reason));
        // The reported text must be the very message that was logged, not a second wording of it.
        EXPECT_EQ(reports, c.reported ? std::vector<std::string>{logged[0].message}
                                      : std::vector<std::string>{});
    }
}

TEST_F(RemoteWorkerTest, AFailedInsertKeepsTheOldFreeServers) {
    storeOldFreeServer();
    Json longCity = F::server("free-2", "203.0.113.2", 443);
    // A city of 61 characters decodes without trouble but is refused on insert, which moves the
    // failure from decoding to the database.
    longCity["city"] = std::string(61, 'c');
    serveOnSecondMirror(
        F::file({F::server("free-1", "203.0.113.1", 443), longCity}, {F::status("free-1", 1)}));
    const LogCapture capture;
    auto remote = worker();
    runTask(remote->downloadServers());

    // free-1 is valid and comes first in the list, yet it is absent: the insert is all or nothing,
    // and the old server survives because its removal does not outlast a failed insert.
    EXPECT_EQ(ids(), (std::vector<std::string>{"old-free"}));
    EXPECT_TRUE(statusRows().empty());
    const auto fine = capture.matching(LogLevel::Fine, "error insertAll VPN rows: ");
    ASSERT_EQ(fine.size(), 1u) << capture.dump();
    EXPECT_THAT(fine[0].message, HasSubstr("city"));
    EXPECT_EQ(reports, std::vector<std::string>{fine[0].message});
    EXPECT_TRUE(capture.matching(LogLevel::Info, "inserted successfully").empty());
}

TEST_F(RemoteWorkerTest, DownloadedServersNeverReplaceTheUsersOwn) {
    const auto created = DateTime::fromClock(clock.now() - std::chrono::hours(48));
    auto& vpns = database->vpnDao();
    vpns.upsert(storedServer("own-1", clientId, "192.0.2.1", created));
    vpns.upsert(storedServer("own-2", clientId, "192.0.2.2", created));
    database->vpnStatusDao().upsert(
        VpnStatus{.speed = 7, .status = true, .createDate = created, .id = "own-1"});
    const std::string ownRows =
        everyOtherColumn + std::string(" WHERE owner = '740213221' ORDER BY id");
    // The query leaves out last_sync_date, since the worker stamps the user's public servers and
    // the comparison would otherwise fail for that reason.
    const auto own = rows(ownRows);
    serveOnSecondMirror(F::file({F::server("own-1", "203.0.113.1", 443),  // the same id
                                 F::server("free-2", "192.0.2.2", 443),   // the same endpoint
                                 F::server("free-3", "203.0.113.3", 443)},
                                {F::status("own-1", 99), F::status("free-3", 5)}));
    auto remote = worker();
    runTask(remote->downloadServers());

    EXPECT_EQ(rows(ownRows), own);
    EXPECT_EQ(ids(), (std::vector<std::string>{"free-3", "own-1", "own-2"}));
    // The downloaded speed of 99 for own-1 is dropped along with its server, and the user's
    // measured 7 stays.
    EXPECT_EQ(rows("SELECT id, speed FROM vpn_statuses ORDER BY id"),
              (std::vector<std::string>{"free-3|5.0", "own-1|7.0"}));
}

TEST_F(RemoteWorkerTest, OtherOwnersServersStayWhileTheClientIdIsTheFallback) {
    storeOldFreeServer();
    serveOnSecondMirror(F::file({F::server("free-1", "203.0.113.1", 443)}, {}));
    // With this fallback id the worker adds new servers but removes none, so the old server of
    // another owner stays beside the new one.
    auto remote = worker("clientID");
    runTask(remote->downloadServers());
    EXPECT_EQ(ids(), (std::vector<std::string>{"free-1", "old-free"}));

    // Once the real id is known, the next pass removes the old server. free-1 has the same foreign
    // owner but is in the served list, so it remains.
    auto known = worker();
    runTask(known->downloadServers());
    EXPECT_EQ(ids(), (std::vector<std::string>{"free-1"}));
}

TEST_F(RemoteWorkerTest, BestServerSearchFollowsOnlyForAnInstallationOlderThanTwoHours) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> age;  // milliseconds
        bool downloadWorks;
        int calls;
    };
    // The age must exceed 7,200,000 ms: exactly that much starts no search, 7,201,000 ms does. The
    // last case shows that a failed pass does not cancel the search.
    const std::vector<Case> cases = {
        {"no installation date", std::nullopt, true, 0},
        {"exactly 7,200 s old", 7'200'000, true, 0},
        {"7,201 s old", 7'201'000, true, 1},
        {"7,201 s old, and the pass failed", 7'201'000, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search->calls = 0;
        installationDate.reset();
        if (c.age) {
            // Worked out afresh in each round, because the clock has moved on by 160 seconds since
            // the last one and a fixed date would drift past the limit.
            installationDate = clock.nowMilliseconds() - *c.age;
        }
        serveOnSecondMirror(c.downloadWorks ? F::file({}, {}) : std::string("broken"));
        auto remote = worker();
        runTask(remote->downloadServers());
        // The search is due 160 seconds after the pass, so it must not have run at 159 and must
        // have run one second later.
        clock.advance(159s);
        EXPECT_EQ(search->calls, 0);
        clock.advance(1s);
        EXPECT_EQ(search->calls, c.calls);
    }
    // A worker that is gone starts no search.
    installationDate = clock.nowMilliseconds() - 7'201'000;
    search->calls = 0;
    auto remote = worker();
    runTask(remote->downloadServers());
    // Destroyed while the search is still pending, so the timer must not reach a worker that no
    // longer exists.
    remote.reset();
    clock.advance(160s);
    EXPECT_EQ(search->calls, 0);

    // A run without a search has passes all the same.
    search.reset();
    const auto before = mirror2.requestCount();
    remote = worker();
    runTask(remote->downloadServers());
    clock.advance(160s);
    EXPECT_EQ(mirror2.requestCount(), before + 1);
}

TEST_F(RemoteWorkerTest, PassesRunEveryPeriodAfterTheFirstAlsoWhenItFailed) {
    const ZoneRecorder zone;
    serveOnSecondMirror(F::file({F::server("free-1", "203.0.113.1", 443)}, {}));
    // With the table missing, each pass downloads and decodes its list but fails in the database,
    // and the error leaves the pass.
    database->execute("DROP TABLE vpn_statuses", {}, {"vpn_statuses"});
    auto remote = worker();
    // The loop runs as a spawned task, so its errors reach the zone handler instead of a caller,
    // and the recorder counts failed passes.
    spawnGuarded(remote->sync());
    ASSERT_TRUE(runUntil([&] { return !zone.errors.empty(); })) << "the first pass must fail";
    EXPECT_THAT(zone.errors[0], HasSubstr("DatabaseError"));
    // The servers were to be stored in the same pass, so an empty table shows that the failed
    // status step undid them too.
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(mirror2.requestCount(), 1u);

    clock.advance(1799s);
    // Gives the event loop 50 ms of real time, so that a pass started too early would show up as a
    // second request.
    runFor(50ms);
    EXPECT_EQ(mirror2.requestCount(), 1u);
    // Completes 1,800 seconds, the full period, and the second pass starts although the first one
    // failed.
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return zone.errors.size() == 2; }));
    EXPECT_EQ(mirror2.requestCount(), 2u);
    clock.advance(1800s);
    ASSERT_TRUE(runUntil([&] { return zone.errors.size() == 3; }));

    remote.reset();
    clock.advance(1800s);
    // Destroying the worker must end its loop: the spawned task finishes, and another full period
    // brings no fourth request.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(mirror2.requestCount(), 3u);
}

TEST_F(RemoteWorkerTest, TheUsersPublicServersAreMarkedSynchronised) {
    const auto created = DateTime::fromClock(clock.now());
    auto& vpns = database->vpnDao();
    vpns.upsert(storedServer("own-public", clientId, "192.0.2.1", created));
    vpns.upsert(
        storedServer("own-private", clientId, "192.0.2.2", created).copyWith({.isPublic = false}));
    vpns.upsert(storedServer("theirs", "maker", "192.0.2.3", created));
    const std::string allRows = everyOtherColumn + std::string(" ORDER BY id");
    const auto before = rows(allRows);
    // Moves the clock past the creation time, so the expected synchronisation date cannot be
    // mistaken for a copy of create_date.
    clock.advance(5s);
    // No pass is started here: creating the worker is enough for it to stamp the servers. The work
    // happens on the event loop, which is why the test waits for the date to appear.
    auto remote = worker();

    const auto syncDate = [&] {
        return rows("SELECT last_sync_date FROM vpns WHERE id = 'own-public'");
    };
    ASSERT_TRUE(runUntil([&] { return syncDate() != std::vector<std::string>{"NULL"}; }));
    EXPECT_EQ(syncDate(), std::vector<std::string>{std::to_string(clock.nowMilliseconds())});
    // The private server and the one of another owner stay without a date, so both ownership and
    // the public flag decide.
    EXPECT_EQ(rows("SELECT id FROM vpns WHERE last_sync_date IS NULL ORDER BY id"),
              (std::vector<std::string>{"own-private", "theirs"}));
    // Compares the remaining columns, update_date among them, to show that stamping a server
    // leaves the rest of its row alone.
    EXPECT_EQ(rows(allRows), before);
}
