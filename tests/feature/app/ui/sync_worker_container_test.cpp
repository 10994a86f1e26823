#include "feature/app/ui/sync_worker_container.h"

#include <gtest/gtest.h>

#include "core/repository/http_repository_providers.h"
#include "core/syncing/free_list_fixture.h"
#include "core/syncing/sync_remote_worker_provider.h"
#include "feature/app/ui/sync_worker_stand_ins.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace F = FreeListFixture;
using Reply = FakeHttpServer::Reply;

namespace {

std::vector<std::string> serverIds(Database& database) {
    std::vector<std::string> ids;
    database.select("SELECT id FROM vpns ORDER BY id", {},
                    [&](const SqliteStatement& row) { ids.push_back(row.readText(0)); });
    return ids;
}

}  // namespace

// The container starts the worker's passes with the run's list source at once and keeps the
// worker and the HTTP service while it lives, and no longer.
TEST(SyncWorkerContainerTest, RunsTheFirstPassAtOnceAndKeepsTheWorkerWhileItLives) {
    ProviderContainer container;
    SyncWorkerStandIns standIns(container);
    standIns.mirror.setReply(QString::fromLatin1(SyncWorkerStandIns::listPath),
                             Reply::text(200, QByteArray::fromStdString(F::file(
                                                  {F::server("free-1", "203.0.113.1", 443),
                                                   F::server("free-2", "203.0.113.2", 8443)},
                                                  {F::status("free-1", 25.5)}))));
    const LogCapture capture;
    auto view = std::make_unique<SyncWorkerContainer>(container, new QWidget);

    ASSERT_TRUE(runUntil([&] {
        return !capture.matching(LogLevel::Info, "1 VPN statuses inserted successfully.").empty();
    })) << capture.dump();
    EXPECT_EQ(serverIds(*standIns.database), (std::vector<std::string>{"free-1", "free-2"}));
    EXPECT_EQ(standIns.mirror.requestCount(), 1u);
    EXPECT_TRUE(container.isAlive(syncRemoteWorkerProvider));
    EXPECT_TRUE(container.isAlive(httpRepositoryProvider));

    view.reset();
    processEvents();
    EXPECT_FALSE(container.isAlive(syncRemoteWorkerProvider));
    EXPECT_FALSE(container.isAlive(httpRepositoryProvider));
}

// A pass whose file does not decode reaches the crash reporter with its reason; mirrors that do
// not serve the file are the network's failure and reach only the log.
TEST(SyncWorkerContainerTest, AFileThatDoesNotDecodeIsReportedAMissingOneOnlyLogged) {
    {
        ProviderContainer container;
        SyncWorkerStandIns standIns(container);
        standIns.mirror.setReply(QString::fromLatin1(SyncWorkerStandIns::listPath),
                                 Reply::text(200, "<html>moved</html>"));
        const SyncWorkerContainer view(container, new QWidget);
        ASSERT_TRUE(runUntil([&] { return !standIns.crashReporter->reports().empty(); }));
        EXPECT_EQ(standIns.crashReporter->reports()[0].error.rfind("Isolate process error: ", 0),
                  0u);
    }
    ProviderContainer container;
    SyncWorkerStandIns standIns(container);
    const LogCapture capture;
    const SyncWorkerContainer view(container, new QWidget);
    ASSERT_TRUE(runUntil([&] {
        return !capture.matching(LogLevel::Warning, "Isolate process error: All URLs failed")
                    .empty();
    })) << capture.dump();
    EXPECT_EQ(standIns.mirror.requestCount(), 2u);
    processEvents();
    EXPECT_TRUE(standIns.crashReporter->reports().empty());
}

// One return to the foreground gives one ad offer and one subscription update; the first
// activation of the run gives none.
TEST(SyncWorkerContainerTest, AReturnToTheForegroundOffersAnAdAndUpdatesTheSubscriptions) {
    ProviderContainer container;
    SyncWorkerStandIns standIns(container);
    const SyncWorkerContainer view(container, new QWidget);
    standIns.applicationState->set(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(standIns.ads->adRequests(), 0);
    EXPECT_EQ(standIns.subscriptions->calls, 0);

    standIns.applicationState->set(Qt::ApplicationInactive);
    standIns.applicationState->set(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(standIns.ads->adRequests(), 1);
    EXPECT_EQ(standIns.subscriptions->calls, 1);
}
