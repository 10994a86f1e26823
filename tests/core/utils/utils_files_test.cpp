#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "core/repository/preference_file.h"
#include "core/utils/utils.h"
#include "support/file_mode.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

class PreferenceFileHealthTest : public testing::Test {
protected:
    QString file() const {
        return m_dir.filePath(QString::fromUtf8(PreferenceFile::fileName.data()));
    }
    QString backup() const {
        return m_dir.filePath(QString::fromUtf8(PreferenceFile::backupFileName.data()));
    }

    QTemporaryDir m_dir;
};

TEST_F(PreferenceFileHealthTest, RestoresDeletesOrBacksUpByTheFileState) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<QByteArray> backup;
        std::optional<QByteArray> expectedFile;
        std::optional<QByteArray> expectedBackup;
        const char* expectedLog;
    };
    const QByteArray good = R"({"skarnelio.port":10810})";
    const QByteArray older = R"({"skarnelio.port":1})";
    const Case cases[] = {
        {"missing", std::nullopt, older, std::nullopt, older, "does not exist"},
        {"valid replaces the backup", good, older, good, good, "Backup created at "},
        {"valid without backup", good, std::nullopt, good, good, "Backup created at "},
        {"array restored", "[1,2]", older, older, older, "Root is not a JSON object."},
        {"array without backup", "[1,2]", std::nullopt, std::nullopt, std::nullopt,
         "No backup available to restore."},
        {"broken restored", "{\"skarnelio.a\":", older, older, older, "restored from the backup"},
        {"empty without backup", "", std::nullopt, std::nullopt, std::nullopt,
         "No backup available to restore."},
    };
    for (const Case& c : cases) {
        QFile::remove(file());
        QFile::remove(backup());
        if (c.file) {
            writeFile(file(), *c.file);
        }
        if (c.backup) {
            writeFile(backup(), *c.backup);
        }
        LogCapture logs;
        Utils::verifySharedPreferenceFileHealth(m_dir.path());
        EXPECT_EQ(readFile(file()), c.expectedFile) << c.name;
        EXPECT_EQ(readFile(backup()), c.expectedBackup) << c.name;
        EXPECT_FALSE(logs.matching(LogLevel::Fine, c.expectedLog).empty()) << c.name << logs.dump();
    }
}

TEST_F(PreferenceFileHealthTest, AFailingBackupLeavesAValidFileAlone) {
    const QByteArray good = R"({"skarnelio.port":10810})";
    writeFile(file(), good);
    // A folder where the backup belongs cannot be written over.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromUtf8(PreferenceFile::backupFileName.data())));
    LogCapture logs;
    Utils::verifySharedPreferenceFileHealth(m_dir.path());
    EXPECT_EQ(readFile(file()), good);
    EXPECT_FALSE(logs.matching(LogLevel::Fine, "Backup of").empty()) << logs.dump();
}

// Sets the file's modification time.
void touch(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

class DataFileCopyTest : public testing::Test {
protected:
    void SetUp() override { setAssets("geoip v1", "geosite v1"); }
    // Each packaged version has a modification time of its own, as the files of a package do.
    void setAssets(const QByteArray& geoip, const QByteArray& geosite) {
        m_packaged = m_packaged.addSecs(60);
        const std::pair<const char*, QByteArray> files[] = {{"geoip.dat", geoip},
                                                            {"geosite.dat", geosite}};
        for (const auto& [name, bytes] : files) {
            writeFile(asset(name), bytes);
            touch(asset(name), m_packaged);
        }
    }
    QString asset(const char* name) const { return m_assets.filePath(QString::fromUtf8(name)); }
    void copy() { Utils::copyRequiredFilesToAppFolders(m_assets.path(), m_support.path()); }
    std::optional<QByteArray> target(const char* name) const {
        return readFile(m_support.filePath(QString::fromUtf8(name)));
    }

    QTemporaryDir m_assets;
    QTemporaryDir m_support;
    QDateTime m_packaged = QDateTime::fromSecsSinceEpoch(1'700'000'000);
};

TEST_F(DataFileCopyTest, CopiesMissingFilesAndNewPackagedFilesButKeepsOthers) {
    copy();
    EXPECT_EQ(target("geoip.dat"), "geoip v1");
    EXPECT_EQ(target("geosite.dat"), "geosite v1");

    // A downloaded update of the same length stays while the packaged file is unchanged.
    writeFile(m_support.filePath(QStringLiteral("geoip.dat")), "geoip v2");
    writeFile(m_support.filePath(QStringLiteral("geosite.dat")), "a much longer geosite");
    copy();
    EXPECT_EQ(target("geoip.dat"), "geoip v2");
    EXPECT_EQ(target("geosite.dat"), "a much longer geosite");

    // A new packaged file (an application update) replaces what is there.
    setAssets("geoip v3", "geosite v1");
    copy();
    EXPECT_EQ(target("geoip.dat"), "geoip v3");
    EXPECT_EQ(target("geosite.dat"), "a much longer geosite");
}

// The size and time of the packaged file decide without reading it; only when they differ are its
// bytes compared, and the same bytes with a new time copy nothing.
TEST_F(DataFileCopyTest, APackagedFileIsReadOnlyWhenItsSizeOrTimeChanged) {
    copy();
    writeFile(m_support.filePath(QStringLiteral("geosite.dat")), "downloaded");

    // Other bytes of the same size under the same time: taken as the copied file, not read.
    writeFile(asset("geoip.dat"), "geoip v9");
    touch(asset("geoip.dat"), m_packaged);
    // The same bytes under a new time (a reinstall): compared, equal, the downloaded file stays.
    touch(asset("geosite.dat"), m_packaged.addSecs(5));
    copy();
    EXPECT_EQ(target("geoip.dat"), "geoip v1");
    EXPECT_EQ(target("geosite.dat"), "downloaded");

    // The marker took the new time, so the next start reads nothing either.
    writeFile(asset("geosite.dat"), "geosite v9");
    touch(asset("geosite.dat"), m_packaged.addSecs(5));
    copy();
    EXPECT_EQ(target("geosite.dat"), "downloaded");
}

// A marker of an earlier version holds only the fingerprint: the bytes decide.
TEST_F(DataFileCopyTest, AMarkerWithoutSizeAndTimeIsComparedByItsFingerprint) {
    copy();
    for (const char* name : {".geoip.dat.packaged", ".geosite.dat.packaged"}) {
        const QString marker = m_support.filePath(QString::fromUtf8(name));
        const auto lines = readFile(marker).value().split('\n');
        writeFile(marker, lines.front());
    }
    writeFile(m_support.filePath(QStringLiteral("geoip.dat")), "downloaded");
    writeFile(asset("geosite.dat"), "geosite v2");
    copy();
    EXPECT_EQ(target("geoip.dat"), "downloaded");
    EXPECT_EQ(target("geosite.dat"), "geosite v2");
}

TEST_F(DataFileCopyTest, CopiedFilesAreReadableByTheUserAlone) {
    copy();
    setAssets("geoip v2", "geosite v2");
    copy();
    const QStringList files = QDir(m_support.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 4);  // the two data files and their markers
    for (const QString& name : files) {
        EXPECT_EQ(modeOf(m_support.filePath(name)), 0600) << name.toStdString();
    }
}

TEST_F(DataFileCopyTest, KeepsAFileThatThisCopyDidNotWrite) {
    writeFile(m_support.filePath(QStringLiteral("geoip.dat")), "downloaded");
    copy();
    EXPECT_EQ(target("geoip.dat"), "downloaded");
    EXPECT_EQ(target("geosite.dat"), "geosite v1");
}

TEST_F(DataFileCopyTest, AMissingAssetEndsTheCopyAndKeepsWhatWasCopied) {
    QFile::remove(m_assets.filePath(QStringLiteral("geosite.dat")));
    EXPECT_THROW(copy(), StateError);
    EXPECT_EQ(target("geoip.dat"), "geoip v1");
    EXPECT_EQ(target("geosite.dat"), std::nullopt);
}

TEST(DataFileCopyFullDiskTest, ACopyOnAFullDiskFailsAndKeepsTheDataFileAndItsMarker) {
    QTemporaryDir assets;
    FullDisk disk;
    const auto copy = [&] { Utils::copyRequiredFilesToAppFolders(assets.path(), disk.path()); };
    writeFile(assets.filePath(QStringLiteral("geoip.dat")), "geoip v1");
    writeFile(assets.filePath(QStringLiteral("geosite.dat")), "geosite v1");
    copy();
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    std::vector<std::optional<QByteArray>> contents;
    for (const QString& name : before) {
        contents.push_back(readFile(disk.filePath(name)));
    }

    // An application update brings a new geosite.dat, and the disk is full.
    writeFile(assets.filePath(QStringLiteral("geosite.dat")), "geosite v2, somewhat longer");
    disk.fill();
    try {
        copy();
        ADD_FAILURE() << "the copy to a full disk succeeded";
    } catch (const StateError& error) {
        // Said as it is, never as Qt's "Unknown error".
        if (disk.isTmpfs()) {
            EXPECT_TRUE(isDiskFull(error)) << error.what();
            EXPECT_STREQ(error.what(), "Cannot write geosite.dat: no space left on the disk");
        }
    }

    QStringList after = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    after.removeAll(QStringLiteral(".filler"));
    ASSERT_EQ(after, before);
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(readFile(disk.filePath(before[i])), contents[static_cast<std::size_t>(i)])
            << before[i].toStdString();
    }
}

}  // namespace
