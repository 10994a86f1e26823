/*
 * Runs CoreLog on real files in a temporary folder. One test pushes a small log past its cap twice
 * and compares the contents and permissions of the current and old files; the other opens a path
 * in a missing folder and expects a reported error.
 */
#include "platform/core_host/core_log.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST(CoreLogTest, AFullFileMovesAsideReplacingTheOldOneAndNothingIsOthersToRead) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("._core.log"));
    {
        // Left by an earlier run, readable by everybody.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // Leaving the block closes the file, so these 8 bytes are on disk before the log opens it.
        earlier.write("earlier\n");
        earlier.setPermissions(earlier.permissions() | QFileDevice::ReadOther);
    }
    CoreLog log(20);
    ASSERT_TRUE(log.open(path, nullptr));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());

    log.append("0123456789\n");  // 8 + 11 bytes: still within the cap
    EXPECT_EQ(contents(path), "earlier\n0123456789\n");
    // 19 + 4 = 23 bytes would pass the cap of 20, so the full file moves aside first.
    log.append("abc\n");
    EXPECT_EQ(contents(log.oldFileName()), "earlier\n0123456789\n");
    EXPECT_EQ(contents(path), "abc\n");
    // 4 + 18 = 22 passes the cap again, and this second move must replace the old file.
    log.append("defghijklmnopqrst\n");
    EXPECT_EQ(contents(log.oldFileName()), "abc\n");
    EXPECT_EQ(contents(path), "defghijklmnopqrst\n");
    for (const QString& file : {path, log.oldFileName()}) {
        EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions())
            << file.toStdString();
    }
}

TEST(CoreLogTest, AFileThatCannotBeOpenedSaysWhy) {
    QTemporaryDir folder;
    CoreLog log;
    QString error;
    EXPECT_FALSE(log.open(folder.filePath(QStringLiteral("missing/._core.log")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(log.isOpen());
    log.append("dropped\n");
}

}  // namespace
