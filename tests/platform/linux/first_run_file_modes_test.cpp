/*
 * Lays out a home folder as an earlier version could have left it, lets the components that store
 * user data write into it one after another, and then checks the mode of what is there. The wide
 * folders and files have to exist before the first component runs, since narrowing them is half of
 * what is tested. At the end the folders are listed instead of relying on known names, so an
 * unexpected file is both counted and checked.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences.h"
#include "core/services/queued_crash_reporter.h"
#include "core/utils/utils.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/loopback_ports.h"
#include "platform/linux/linux_data_protection.h"
#include "platform/linux/standard_application_folders.h"
#include "shared_channel/file_kv_store.h"
#include "support/event_loop.h"
#include "support/file_mode.h"
#include "support/test_clock.h"

namespace {

// The mode is set explicitly because mkpath follows the umask: under 077 the folder would start at
// 0700 and the test would prove nothing. A failed ASSERT leaves only this helper, and the test
// itself goes on.
void makeWide(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    ASSERT_EQ(modeOf(folder), 0755u);
}

// The folder of the path must exist already. The permissions add up to 0644, again whatever the
// umask is.
void writeWide(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

}  // namespace

// What a first run of this version writes, over the 0755 folders and 0644 files an earlier
// version (or the desktop's defaults) left: every folder ends 0700, every file 0600.
TEST(FirstRunFileModes, FoldersAndFilesOfTheUserAreTheUsersAlone) {
    QTemporaryDir home;
    const QString support = home.filePath(QStringLiteral("data/skarnelio"));
    const QString config = home.filePath(QStringLiteral("config/skarnelio"));
    makeWide(support);
    makeWide(config);
    writeWide(SharedPreferences::filePathIn(support), R"({"skarnelio.port":10810})");
    // The core log where an earlier version kept it; this one moves it to the log folder.
    writeWide(QDir(support).filePath(QStringLiteral("._core.log")), "an earlier line\n");
    const QString logs = home.filePath(QStringLiteral("state/skarnelio"));
    makeWide(logs);

    StandardApplicationFolders folders(support, home.filePath(QStringLiteral("assets")), logs);
    EXPECT_EQ(folders.applicationSupportPath(), support);
    EXPECT_EQ(folders.logPath(), logs);

    Utils::verifySharedPreferenceFileHealth(support);
    // Changes a value, so that the store has something to save over the 0644 file.
    SharedPreferences::open(SharedPreferences::filePathIn(support))->setBool("mux", true);

    // No other component here is given a path in the config folder, so its change from 0755 to
    // 0700 has to come from this one.
    LinuxDataProtection protection(QDir(config).filePath(QStringLiteral("data-protection.key")));
    // The result is not needed; what counts is the key file left behind.
    protection.protect("a token");

    TestClock clock;
    QueuedCrashReporter reporter(QDir(support).filePath(QStringLiteral("crash_reports")), clock);
    runTask(reporter.initialize({}));
    runTask(reporter.captureException("an error", "a trace"));

    // The inner runTask yields the store and the outer one waits for the write; the temporary
    // store lives until the whole statement ends.
    runTask(runTask(FileKVStore::init(support.toStdString()))->set("current_vpn_id", ""));

    LoopbackPorts ports;
    const int port = ports.take().value();
    // The port is needed only as a free number, so it is given back before the host hears of it.
    ports.release(port);
    CoreHost host(CoreHostOptions{.token = "t"});
    runTask(host.invoke("initializeCore", {{"port", std::to_string(port)},
                                           {"directory", support.toStdString()},
                                           {"logDirectory", logs.toStdString()}}));

    const auto database = makeApplicationDatabase(
        [&] { return std::filesystem::path(support.toStdString()); }, "a database key");
    // The insert has to come before the mode check, because SQLite creates the rollback journal
    // only with the first write. The journal is gone after the commit and so does not enter the
    // count below.
    database->transaction([&] {
        database->execute("INSERT INTO vpn_statuses (id, update_date) VALUES ('a', 1)", {},
                          {"vpn_statuses"});
        // The journal exists while the transaction is open.
        EXPECT_EQ(modeOf(QDir(support).filePath(QStringLiteral("skarnelio.sqlite-journal"))),
                  0600u);
    });

    // Checked after all the writers are done, so that a folder widened again by a later one would
    // show.
    for (const QString& folder :
         {support, config, logs, QDir(support).filePath(QStringLiteral("crash_reports"))}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    }
    QStringList files = {QDir(config).filePath(QStringLiteral("data-protection.key"))};
    // Without QDir::Hidden, names that begin with a dot, such as "._core.log", would be skipped.
    // Subfolders are not listed, which is why crash_reports gets its own pass.
    for (const QString& name : QDir(support).entryList(QDir::Files | QDir::Hidden)) {
        files.push_back(QDir(support).filePath(name));
    }
    for (const QString& path : {QDir(support).filePath(QStringLiteral("crash_reports")), logs}) {
        const QDir folder(path);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            files.push_back(folder.filePath(name));
        }
    }
    // The preference file and its backup, the shared file, the core log, the database and a
    // crash report, besides the key.
    EXPECT_EQ(files.size(), 7);
    for (const QString& file : files) {
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
    }
}
