/*
 * Runs crash reports through QueuedCrashReporter and checks what ends up in its queue folder, on a
 * local HTTP server or in the log. The usual path is to create a reporter, initialize it with an
 * environment and an endpoint, capture an exception, and then parse the JSON file that
 * queuedReports() names. An empty endpoint keeps reports on disk, while a given one also has them
 * sent. The test clock sets the report times, so tests that depend on the order of reports advance
 * it between captures.
 */
#include <memory>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "core/services/queued_crash_reporter.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/file_mode.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "support/test_clock.h"

namespace {

const QString reportsPath = QStringLiteral("/reports");

class QueuedCrashReporterTest : public ::testing::Test {
protected:
    // Reporters made in one test share the same folder, so a later one finds what an earlier one
    // left there, as after a restart.
    std::unique_ptr<QueuedCrashReporter> makeReporter(
        std::size_t maxQueued = QueuedCrashReporter::defaultMaxQueued) {
        return std::make_unique<QueuedCrashReporter>(queue(), clock, maxQueued);
    }
    QString queue() const { return m_folder.filePath(QStringLiteral("crash_reports")); }
    // Index 0 is the oldest queued report. The index must exist, which is why callers assert the
    // queue's size first.
    Json readReport(const QueuedCrashReporter& reporter, qsizetype index = 0) const {
        QFile file(QDir(queue()).filePath(reporter.queuedReports().at(index)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString());
    }

    QTemporaryDir m_folder;
    TestClock clock;
};

TEST_F(QueuedCrashReporterTest, AReportCarriesTheAttachmentAsMadeAtReportTime) {
    auto reporter = makeReporter();
    runTask(reporter->initialize({"production", ""}));
    QByteArray log = "first line";
    reporter->addAttachment(
        {QStringLiteral("messages.log"), QStringLiteral("event.attachment"), [&] { return log; }});
    // The log is replaced after addAttachment, so "first line" in the report would mean the
    // callback ran too early. The new text also takes a line break and non-ASCII characters
    // through the JSON.
    log = QByteArray("[] SEVERE: 2024-05-01 13:45:07.123: StateError: no core\n[Import] FINE: ") +
          QStringLiteral("سرور ✓").toUtf8();

    runTask(reporter->captureException("StateError: no core", "#0 start"));

    ASSERT_EQ(reporter->queuedReports().size(), 1);
    const Json report = readReport(*reporter);
    EXPECT_EQ(report["environment"], "production");
    EXPECT_EQ(report["error"], "StateError: no core");
    EXPECT_EQ(report["stackTrace"], "#0 start");
    EXPECT_EQ(report["time"], "2023-11-14T22:13:20.000Z");
    ASSERT_EQ(report["attachments"].size(), 1u);
    EXPECT_EQ(report["attachments"][0]["fileName"], "messages.log");
    EXPECT_EQ(report["attachments"][0]["type"], "event.attachment");
    EXPECT_EQ(report["attachments"][0]["content"], log.toStdString());
}

TEST_F(QueuedCrashReporterTest, WithoutAnEndpointReportsStayOnThisMachine) {
    FakeHttpServer server;
    server.setReply(reportsPath, FakeHttpServer::Reply::text(200, {}));
    auto reporter = makeReporter();
    runTask(reporter->initialize({"production", ""}));
    runTask(reporter->captureException("one", ""));
    runTask(reporter->captureException("two", ""));
    // Background work has to end before the counts are read, or a late send would go unnoticed.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(reporter->queuedReports().size(), 2);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(QueuedCrashReporterTest, SentReportsLeaveTheQueue) {
    FakeHttpServer server;
    server.setReply(reportsPath, FakeHttpServer::Reply::text(200, {}));
    auto reporter = makeReporter();
    runTask(reporter->initialize({"production", server.url(reportsPath).toStdString()}));
    runTask(reporter->captureException("StateError: no core", ""));

    // No waiting is needed here: the task of captureException ends only after the server has
    // answered and the file is gone.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(Json::parse(server.requests()[0].body.toStdString())["error"], "StateError: no core");
    EXPECT_TRUE(reporter->queuedReports().isEmpty());
}

TEST_F(QueuedCrashReporterTest, ARefusedReportIsSentAgainAtTheNextStart) {
    FakeHttpServer server;
    server.setReply(reportsPath, FakeHttpServer::Reply::text(500, {}));
    {
        auto reporter = makeReporter();
        runTask(reporter->initialize({"production", server.url(reportsPath).toStdString()}));
        runTask(reporter->captureException("first run", ""));
        EXPECT_EQ(server.requestCount(), 1);
        EXPECT_EQ(reporter->queuedReports().size(), 1);
    }
    server.setReply(reportsPath, FakeHttpServer::Reply::text(200, {}));
    auto reporter = makeReporter();
    runTask(reporter->initialize({"production", server.url(reportsPath).toStdString()}));
    // The resend is started by initialize, but the test does not rely on it being done when that
    // task ends, so it waits for the queue to empty.
    ASSERT_TRUE(runUntil([&] { return reporter->queuedReports().isEmpty(); }));
    // One refused request from the first run and one accepted from the second.
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(Json::parse(server.requests()[1].body.toStdString())["error"], "first run");
}

TEST_F(QueuedCrashReporterTest, TheQueueKeepsTheMostRecentReports) {
    auto reporter = makeReporter(3);
    runTask(reporter->initialize({"production", ""}));
    for (const char* error : {"1", "2", "3", "4", "5"}) {
        runTask(reporter->captureException(error, ""));
        // Gives each report a time of its own, so their order is certain. With room for 3, reports
        // 1 and 2 go, leaving "3" at index 0 and "5" at index 2.
        clock.advance(1ms);
    }
    ASSERT_EQ(reporter->queuedReports().size(), 3);
    EXPECT_EQ(readReport(*reporter, 0)["error"], "3");
    EXPECT_EQ(readReport(*reporter, 2)["error"], "5");
}

// However long the run's log, a report keeps its size: the error's beginning and the log's end.
TEST_F(QueuedCrashReporterTest, AReportIsBoundedAndKeepsTheLatestLogLines) {
    auto reporter = makeReporter();
    runTask(reporter->initialize({"production", ""}));
    QByteArray log;
    for (int i = 0; i < 40'000; ++i) {
        log += "[Import] FINE: line " + QByteArray::number(i) + " \x01 of the run\n";
    }
    log += "the latest line";
    reporter->addAttachment(
        {QStringLiteral("messages.log"), QStringLiteral("event.attachment"), [&] { return log; }});
    runTask(reporter->captureException("StateError: " + std::string(100'000, 'e'), "#0"));

    ASSERT_EQ(reporter->queuedReports().size(), 1);
    const QFileInfo file(QDir(queue()).filePath(reporter->queuedReports().at(0)));
    // The limit is checked on the written file, after escaping, and covers the error and the
    // attachment together.
    EXPECT_LE(static_cast<std::size_t>(file.size()), QueuedCrashReporter::maxReportBytes);
    const Json report = readReport(*reporter);
    EXPECT_TRUE(report["error"].get<std::string>().starts_with("StateError: eee"));
    const std::string content = report["attachments"][0]["content"];
    EXPECT_TRUE(content.ends_with("the latest line"));
    EXPECT_TRUE(content.starts_with("[Import] FINE: line ")) << "cut at a line start";
}

// Reports made faster than they can be written wait on the reporter's own thread; beyond the
// queue's length they are dropped instead of written and pruned.
TEST_F(QueuedCrashReporterTest, ABurstOfReportsWritesAtMostTheQueueLength) {
    auto reporter = makeReporter(5);
    runTask(reporter->initialize({"production", ""}));
    LogCapture logs;
    int finished = 0;
    for (int i = 0; i < 200; ++i) {
        // QCoro tasks start at once, so all 200 reports are handed over before the event loop runs
        // again. The task and the counter are parameters rather than captures because the lambda
        // object is gone after this statement, while parameters live on in the coroutine's frame.
        [](QCoro::Task<void> task, int& count) -> QCoro::Task<void> {
            co_await std::move(task);
            ++count;
        }(reporter->captureException("burst " + std::to_string(i), ""), finished);
    }
    ASSERT_TRUE(runUntil([&] { return finished == 200; }));
    // How many get written depends on how fast the reporter's thread is, so only the bounds are
    // fixed: at least one, at most five.
    EXPECT_LE(reporter->queuedReports().size(), 5);
    EXPECT_GE(reporter->queuedReports().size(), 1);
    // The whole burst gives one warning, not one for each dropped report.
    EXPECT_EQ(logs.matching(LogLevel::Warning, "Crash reports dropped").size(), 1u) << logs.dump();

    // Once the burst is written, reports are taken again.
    clock.advance(1ms);
    runTask(reporter->captureException("after the burst", ""));
    const QStringList reports = reporter->queuedReports();
    // Its time is 1 ms after the burst's, so the new report is expected in the last place,
    // whatever number of burst reports remain.
    EXPECT_EQ(readReport(*reporter, reports.size() - 1)["error"], "after the burst");
}

TEST_F(QueuedCrashReporterTest, AnEndpointThatIsNoWebAddressIsRefused) {
    // One text without a scheme, one with a scheme other than HTTP or HTTPS, and one with the
    // right scheme but no host.
    for (const char* dsn : {"not a url", "ftp://127.0.0.1/x", "https://"}) {
        auto reporter = makeReporter();
        EXPECT_THROW(runTask(reporter->initialize({"production", dsn})), ArgumentError) << dsn;
    }
}

// Uses no fixture because the queue must lie on the disk that gets filled.
TEST(QueuedCrashReporterFullDiskTest, AReportThatFindsNoRoomIsNotLeftEmpty) {
    FullDisk disk;
    TestClock clock;
    const QString queue = disk.filePath(QStringLiteral("crash_reports"));
    QueuedCrashReporter reporter(queue, clock);
    runTask(reporter.initialize({}));
    // Written while there is still room, so the checks below can tell an untouched earlier report
    // from a damaged one.
    runTask(reporter.captureException("first", "trace"));
    ASSERT_EQ(reporter.queuedReports().size(), 1);

    disk.fill();
    LogCapture logs;
    // A failed write must not throw out of captureException: runTask would pass the exception on
    // and end the test. It shows only as a warning.
    runTask(reporter.captureException("second", "trace"));
    EXPECT_EQ(logs.matching(LogLevel::Warning, "Crash report not recorded").size(), 1u)
        << logs.dump();
    // Neither an empty report nor a stray temporary file: only the first report is there.
    EXPECT_EQ(QDir(queue).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The modes are octal: 0600 lets only the owner read and write the report, 0700 lets only the
    // owner into the folder.
    const QFileInfo first(QDir(queue).filePath(reporter.queuedReports().at(0)));
    EXPECT_GT(first.size(), 0);
    EXPECT_EQ(modeOf(first.filePath()), 0600u);
    EXPECT_EQ(modeOf(queue), 0700u);
}

}  // namespace
