#include <gtest/gtest.h>

#include <signal.h>

#include <QProcess>
#include <thread>

#include "core/repository/test_database.h"

using namespace std::chrono_literals;

namespace {

constexpr int rowCount = 10'000;

std::filesystem::path journalOf(const std::filesystem::path& file) {
    return file.string() + "-journal";
}

}  // namespace

// The child is killed at different moments of one 10,000-row batch. Each time the file opens,
// passes the integrity check and holds none of the batch or all of it.
TEST(CrashSafety, KilledBatchLeavesNoneOrAllRows) {
    TestDatabase t;
    selectInt(t.db(), "SELECT 1");  // a created, seeded file
    int killedInsideTheTransaction = 0;
    for (const int delayMs : {0, 40, 120, 250, 400, 5000}) {
        SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms into the transaction");
        QProcess child;
        child.start(
            QStringLiteral(DATABASE_CRASH_CHILD),
            {QString::fromStdString(t.file().string()),
             QString::fromStdString(std::string(testDatabaseKey)), QString::number(rowCount)});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(10'000)) << "the child never began";
        ASSERT_TRUE(child.readLine().startsWith("inserting"));

        // The journal exists from the transaction's first write until its commit.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(journalOf(t.file())) &&
               child.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(200us);
        }
        child.waitForFinished(delayMs);
        if (child.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            child.waitForFinished();
        }
        // Committing deletes the journal: one that outlives the child marks an open transaction.
        const bool uncommitted = std::filesystem::exists(journalOf(t.file()));
        killedInsideTheTransaction += uncommitted ? 1 : 0;

        auto next = t.reopen();
        EXPECT_EQ(selectAll(*next, "PRAGMA integrity_check"),
                  (std::vector<std::vector<std::string>>{{"ok"}}));
        const auto rows = selectInt(*next, "SELECT count(*) FROM vpns");
        EXPECT_TRUE(rows == 0 || rows == rowCount) << rows << " rows";
        if (uncommitted) {
            EXPECT_EQ(rows, 0) << "killed before the commit";
        }
        next->execute("DELETE FROM vpns", {}, {"vpns"});
    }
    EXPECT_GE(killedInsideTheTransaction, 3) << "too few kills hit the open transaction";
}
