/*
 * Checks the notifier that follows a log file: it reads the file at start and again at each
 * interval, and can empty or share it. Time comes from a test clock, so the tests step to the
 * exact moment of a read without waiting. State changes come from reads alone, which is why a test
 * advances the clock after it touches the file.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "feature/developer/debug_log_file_repository_notifier.h"
#include "platform/fake/fake_share_service.h"
#include "support/log_capture.h"
#include "support/test_clock.h"

namespace {

using Lines = std::vector<std::string>;

class DebugLogFileRepositoryNotifierTest : public ::testing::Test {
protected:
    // WriteOnly alone replaces the old content, while Append adds to it. The file is closed on
    // return, so the bytes are there for the notifier's next read.
    void write(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
        QFile file(m_path);
        ASSERT_TRUE(file.open(mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The marker keeps a missing file apart from an empty one in a failed comparison.
    QByteArray contents() const {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_folder;
    // Declared after m_folder, because its initialiser needs the folder's path.
    const QString m_path = QDir(m_folder.path()).filePath(QStringLiteral("core.log"));
    TestClock m_clock;
};

TEST_F(DebugLogFileRepositoryNotifierTest, ReadsTheFileEveryFiveSeconds) {
    // Covers line ends and blanks: the carriage return is stripped, and the empty line and the one
    // of two spaces are dropped, which leaves two lines.
    write("first\r\n\r\n  \nsecond ✓\n");
    auto notifier = std::make_unique<DebugLogFileRepositoryNotifier>(m_clock, m_path);
    notifier->start();
    EXPECT_EQ(notifier->state(), (Lines{"first", "second ✓"}));

    write("third\n", QIODevice::Append);
    // One millisecond short of the interval the new line must not be seen yet; the next step
    // completes the five seconds.
    m_clock.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(notifier->state(), (Lines{"first", "second ✓"}));
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(notifier->state(), (Lines{"first", "second ✓", "third"}));

    // A file that has vanished leaves the last lines standing.
    ASSERT_TRUE(QFile::remove(m_path));
    m_clock.advance(DebugLogFileRepositoryNotifier::readInterval);
    EXPECT_EQ(notifier->state(), (Lines{"first", "second ✓", "third"}));

    // The new file replaces the old lines, and leading blanks stay on a line that has other text.
    write("  indented\n");
    m_clock.advance(DebugLogFileRepositoryNotifier::readInterval);
    EXPECT_EQ(notifier->state(), (Lines{"  indented"}));

    // Destroyed while it waits for its next read, the notifier must leave no sleeper behind on the
    // clock.
    notifier.reset();
    m_clock.advance(DebugLogFileRepositoryNotifier::readInterval * 3);
    EXPECT_EQ(m_clock.sleeperCount(), 0u);
}

TEST_F(DebugLogFileRepositoryNotifierTest, ClearEmptiesTheFileUnderAnAppendingWriter) {
    // Stays open across the clear, like the process that writes the log. In append mode each write
    // goes to the current end of the file.
    QFile writer(m_path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_TRUE(writer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    writer.write("old line\n");
    writer.flush();

    LogCapture logs;
    DebugLogFileRepositoryNotifier notifier(m_clock, m_path);
    notifier.start();
    notifier.clear();
    EXPECT_EQ(logs.matching(LogLevel::Info, "File content cleared: ").size(), 1u);
    // Clearing leaves the state alone; the old line disappears with the next read.
    EXPECT_EQ(notifier.state(), (Lines{"old line"}));

    writer.write("new line\n");
    writer.flush();
    // The writer's next line starts the emptied file: no hole of zero bytes, no lost line.
    EXPECT_EQ(contents(), QByteArray("new line\n"));
    // Qt reports the current user's rights next to the owner's. Here they are the same person, so
    // both pairs appear.
    EXPECT_EQ(QFile::permissions(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
    m_clock.advance(DebugLogFileRepositoryNotifier::readInterval);
    EXPECT_EQ(notifier.state(), (Lines{"new line"}));
}

TEST_F(DebugLogFileRepositoryNotifierTest, MissingFileIsNeitherClearedNorShared) {
    LogCapture logs;
    FakeShareService share;
    DebugLogFileRepositoryNotifier notifier(m_clock, m_path);
    notifier.start();
    notifier.clear();
    notifier.shareFile(share);
    EXPECT_EQ(logs.matching(LogLevel::Info, "File does not exist: ").size(), 1u);
    EXPECT_EQ(logs.matching(LogLevel::Info, "Error sharing file: ").size(), 1u);
    EXPECT_TRUE(share.shared().empty());
    // Neither call may create the file as a side effect.
    EXPECT_FALSE(QFile::exists(m_path));

    write("line\n");
    notifier.shareFile(share);
    ASSERT_EQ(share.shared().size(), 1u);
    EXPECT_EQ(share.shared()[0].text, QStringLiteral("line\n"));
    EXPECT_EQ(share.shared()[0].subject, QStringLiteral("core.log"));
}

}  // namespace
