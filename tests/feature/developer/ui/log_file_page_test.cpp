/*
 * Follows a log file from disk to screen: text written to it is read by the notifier, shown by the
 * page, then shared and cleared through the page's buttons, with a test clock in place of real
 * waiting.
 */
#include <memory>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "feature/developer/debug_log_file_repository_notifier.h"
#include "feature/developer/ui/log_file_page.h"
#include "platform/fake/fake_share_service.h"
#include "support/test_clock.h"
#include "support/test_paths.h"

namespace {

TEST(LogFilePageTest, FollowsTheReadingsAndClearsAndSharesTheFile) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("core.log"));
    QFile file(path);
    // Append mode sends each write to the file's current end, so text written after the file has
    // been shortened leaves no gap in front of it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // The carriage returns and the empty line are there to be dropped: three line ends give two
    // shown lines.
    file.write(
        "2026/12/16 02:50:01 [Warning] core: started\r\n\r\n"
        "2026/12/16 02:50:02 [Info] 127.0.0.1:40000 accepted tcp:example.org:443\r\n");
    // Without the flush the text could still sit in QFile's buffer when the notifier reads the
    // path.
    file.flush();

    TestClock clock;
    auto notifier = std::make_shared<DebugLogFileRepositoryNotifier>(clock, path);
    notifier->start();
    FakeShareService share;
    LogFilePage page(notifier, share);
    page.resize(800, 700);
    page.show();
    EXPECT_EQ(page.shownLines(),
              (QStringList{QStringLiteral("2026/12/16 02:50:01 [Warning] core: started"),
                           QStringLiteral("2026/12/16 02:50:02 [Info] 127.0.0.1:40000 accepted "
                                          "tcp:example.org:443")}));
    const QString dir = testBuildPath(u"/test-output/developer");
    QDir().mkpath(dir);
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/log_file_page.png")));

    QTest::mouseClick(page.shareButton(), Qt::LeftButton);
    ASSERT_EQ(share.shared().size(), 1u);
    EXPECT_TRUE(share.shared()[0].text.contains(QStringLiteral("core: started")));

    QTest::mouseClick(page.clearButton(), Qt::LeftButton);
    // Clearing does not touch the shown lines at once; they change with the next reading, which
    // comes when the clock has moved by readInterval.
    EXPECT_EQ(page.shownLines().size(), 2);
    file.write("after clear\n");
    file.flush();
    clock.advance(DebugLogFileRepositoryNotifier::readInterval);
    EXPECT_EQ(page.shownLines(), QStringList{QStringLiteral("after clear")});
}

}  // namespace
