/*
 * Checks a store of texts kept in one JSON file: how it loads, what it discards and what a failed
 * save leaves behind. The fixture gives each test a temporary folder of its own; writeFile() puts
 * bytes in place and load() runs the store's init to its end. Trouble with the file shows as a log
 * line with an empty map or a false result, so a LogCapture is created before the step it watches.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shared_channel/file_kv_store.h"
#include "support/event_loop.h"
#include "support/file_mode.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

namespace {

class FileKVStoreTest : public ::testing::Test {
protected:
    std::string directory() const { return m_directory.path().toStdString(); }
    QString filePath() const { return m_directory.filePath(QStringLiteral("shared.dat")); }
    // The QFile is closed, and so flushed, on leaving the scope, so a following load() sees all
    // the bytes.
    void writeFile(const QByteArray& bytes) const {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::shared_ptr<FileKVStore> load() const { return runTask(FileKVStore::init(directory())); }

    QTemporaryDir m_directory;
};

TEST_F(FileKVStoreTest, AMissingFileGivesAnEmptyStoreSilently) {
    LogCapture log;
    const auto store = load();
    EXPECT_TRUE(store->values().empty());
    EXPECT_EQ(store->currentVPNId(), std::nullopt);
    EXPECT_TRUE(log.matching(LogLevel::Fine, "Error").empty());
}

TEST_F(FileKVStoreTest, ReadsTheCoresServerId) {
    writeFile(R"({"current_vpn_id":"abc","other":""})");
    const auto store = load();
    EXPECT_EQ(store->currentVPNId(), "abc");
    EXPECT_EQ(store->values().size(), 2u);
}

TEST_F(FileKVStoreTest, AFileThatIsNotAnObjectOfTextsIsDiscardedWhole) {
    // One bad member costs the whole map: the second file has a usable id beside a number, and
    // that id is dropped too.
    const QByteArray files[] = {R"({"current_vpn_id":7})", R"({"current_vpn_id":"abc","count":1})",
                                R"(["abc"])", "not json", R"({"a":null})"};
    for (const auto& bytes : files) {
        writeFile(bytes);
        // A capture for each file keeps the expected count at one.
        LogCapture log;
        const auto store = load();
        EXPECT_TRUE(store->values().empty()) << bytes.toStdString();
        EXPECT_EQ(log.matching(LogLevel::Fine, "Error loading file: ").size(), 1u)
            << bytes.toStdString();
    }
}

TEST_F(FileKVStoreTest, SetWritesTheWholeMap) {
    writeFile(R"({"current_vpn_id":"abc","kept":"yes"})");
    const auto store = load();
    runTask(store->set("current_vpn_id", ""));

    // A second store reads the file again, which shows what was written and not what the first one
    // holds in memory.
    const auto reloaded = load();
    EXPECT_EQ(reloaded->currentVPNId(), "");
    EXPECT_EQ(reloaded->values().at("kept"), "yes");
}

TEST_F(FileKVStoreTest, AFailedSaveKeepsTheValueInMemory) {
    const auto store = runTask(FileKVStore::init(directory() + "/missing/folder"));
    LogCapture log;
    EXPECT_FALSE(runTask(store->set("current_vpn_id", "abc")));
    EXPECT_EQ(store->currentVPNId(), "abc");
    EXPECT_EQ(log.matching(LogLevel::Fine, "Error saving file: ").size(), 1u);
}

TEST(FileKVStoreFullDiskTest, ASaveOnAFullDiskFailsAndKeepsTheFile) {
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("shared.dat"));
    const auto store = runTask(FileKVStore::init(disk.path().toStdString()));
    // This first save must succeed, as it leaves the content that the failed one is compared with.
    ASSERT_TRUE(runTask(store->set("current_vpn_id", "server-7")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_EQ(modeOf(path), 0600u);

    disk.fill();
    LogCapture log;
    EXPECT_FALSE(runTask(store->set("current_vpn_id", "")));
    EXPECT_EQ(store->currentVPNId(), "");
    EXPECT_EQ(log.matching(LogLevel::Fine, "Error saving file: ").size(), 1u);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
