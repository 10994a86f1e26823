/*
 * Exercises the store that keeps flags, integers and texts as prefixed members of one JSON file.
 * The store loads the file when opened, answers from memory, and writes a change through at once,
 * or at the end of a batch. The tests therefore compare three views: the open store, the file, and
 * a second store opened later. Where a write cannot succeed, memory and file part ways: the call
 * returns false and logs a warning, the open store has the new value, and an intact file keeps the
 * old one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "core/repository/preference_file.h"
#include "core/repository/shared_preferences.h"
#include "core/utils/utils.h"
#include "support/file_mode.h"
#include "support/file_writes.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

namespace {

// Holds no store of its own, so each test decides what the file contains before opening one.
class SharedPreferencesTest : public ::testing::Test {
protected:
    QString path() const { return SharedPreferences::filePathIn(m_folder.path()); }

    // The destructor of the QFile flushes and closes it, so the text is complete once this
    // returns.
    void writeFile(const QByteArray& text) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray fileText() const {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    Json fileJson() const {
        const QByteArray text = fileText();
        return Json::parse(text.begin(), text.end());
    }

    QTemporaryDir m_folder;
};

TEST_F(SharedPreferencesTest, OpensEmptyWhenTheFileHoldsNoObject) {
    // Blank text and valid JSON other than an object both count as no settings; the first write
    // then drops that content, as the exact comparison below shows.
    for (const char* text : {"", "  \n", "[1, 2]", "\"skarnelio.port\"", "42", "null"}) {
        SCOPED_TRACE(text);
        writeFile(text);
        const auto store = SharedPreferences::open(path());
        EXPECT_FALSE(store->containsKey("port"));
        EXPECT_TRUE(store->setInt("port", 1));
        EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.port": 1})"));
    }
    QFile::remove(path());
    EXPECT_FALSE(SharedPreferences::open(path())->containsKey("port"));
}

TEST_F(SharedPreferencesTest, TextThatIsNoJsonFailsToOpen) {
    // An object cut off half-way must not open as empty, since the next write would then replace
    // what is left of it.
    writeFile("{\"skarnelio.port\": ");
    EXPECT_THROW(SharedPreferences::open(path()), FormatError);
    writeFile("{\"skarnelio.port\": 1}");
    EXPECT_EQ(SharedPreferences::open(path())->getInt("port"), 1);
}

TEST_F(SharedPreferencesTest, FlagsIntegersAndTextsStayApartAcrossARestart) {
    {
        // The inner scope ends this store, so the reads further down come from the file.
        const auto store = SharedPreferences::open(path());
        store->setBool("flag", true);
        store->setInt("number", 1);
        // The lowest 64-bit value needs all its digits; a detour through a floating-point number
        // could not be relied on for every integer of that size.
        store->setInt("large", std::numeric_limits<std::int64_t>::min());
        store->setString("text", "1");
        store->setString("unicode", "Türkçe ✓");
    }
    EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.flag": true, "skarnelio.number": 1,
        "skarnelio.large": -9223372036854775808, "skarnelio.text": "1",
        "skarnelio.unicode": "Türkçe ✓"})"));

    const auto store = SharedPreferences::open(path());
    EXPECT_EQ(store->getBool("flag"), true);
    EXPECT_EQ(store->getInt("number"), 1);
    EXPECT_EQ(store->getInt("large"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store->getString("text"), "1");
    EXPECT_EQ(store->getString("unicode"), "Türkçe ✓");
    EXPECT_EQ(store->getString("absent"), std::nullopt);

    // No kind is converted into another, not even where it looks possible: the text "1" is no
    // integer and the flag true is not 1.
    EXPECT_THROW(store->getInt("flag"), TypeError);
    EXPECT_THROW(store->getBool("number"), TypeError);
    EXPECT_THROW(store->getInt("text"), TypeError);
    EXPECT_THROW(store->getString("number"), TypeError);
}

TEST_F(SharedPreferencesTest, ValuesOfKindsItDoesNotKeepAreTypeErrors) {
    // The huge value is the largest unsigned 64-bit number, beyond the signed range that getInt
    // returns; the fraction must not be cut down to 1.
    writeFile(R"({"skarnelio.fraction": 1.5, "skarnelio.huge": 18446744073709551615,
        "skarnelio.list": [1], "skarnelio.nothing": null})");
    const auto store = SharedPreferences::open(path());
    for (const char* key : {"fraction", "huge", "list", "nothing"}) {
        SCOPED_TRACE(key);
        // This asks only whether the member exists, so true does not promise that a getter will
        // succeed, not even for a null.
        EXPECT_TRUE(store->containsKey(key));
        EXPECT_THROW(store->getInt(key), TypeError);
        EXPECT_THROW(store->getString(key), TypeError);
    }
    // Setting such a key replaces the member rather than adding a second one.
    store->setInt("fraction", 2);
    EXPECT_EQ(fileJson()["skarnelio.fraction"], 2);
    EXPECT_EQ(fileJson().size(), 4u);
}

TEST_F(SharedPreferencesTest, MembersWithoutThePrefixAreKeptButNotRead) {
    writeFile(R"({"other": 1, "skarnelio.port": 10810, "flutter.name": [true]})");
    const auto store = SharedPreferences::open(path());
    // The key is looked up with its prefix, as "skarnelio.other", so the bare member is not found.
    EXPECT_FALSE(store->containsKey("other"));
    store->setString("server", "0.0.0.0");
    EXPECT_EQ(fileJson(), Json::parse(R"({"other": 1, "skarnelio.port": 10810,
        "flutter.name": [true], "skarnelio.server": "0.0.0.0"})"));

    EXPECT_TRUE(store->clear());
    EXPECT_FALSE(store->containsKey("port"));
    EXPECT_EQ(fileJson(), Json::parse(R"({"other": 1, "flutter.name": [true]})"));
}

TEST_F(SharedPreferencesTest, EveryChangeReplacesTheFileReadableByTheUserAlone) {
    writeFile("{}");
    // The file starts out readable by others, so the mode 0600 checked below must result from the
    // write.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const auto store = SharedPreferences::open(path());
    store->setString("password", "x");
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_TRUE(store->remove("password"));
    // Removing the last key leaves an empty object in the file rather than deleting it.
    EXPECT_EQ(fileJson(), Json::object());
    // Nothing but the file itself is left behind.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SharedPreferencesTest, MissingFoldersAreMadeAtTheFirstWrite) {
    // Two folder levels are missing, so making only the innermost one would not be enough.
    const QString nested = QDir(m_folder.path()).filePath(QStringLiteral("a/b/prefs.json"));
    const auto store = SharedPreferences::open(nested);
    EXPECT_TRUE(store->setBool("mux", true));
    EXPECT_TRUE(QFileInfo::exists(nested));
}

TEST_F(SharedPreferencesTest, AFailedWriteKeepsTheValueInMemoryAndWarns) {
    const QString inside = QDir(m_folder.path()).filePath(QStringLiteral("support/prefs.json"));
    // Opened before the blocking file exists, so opening succeeds and only the writes meet the
    // obstacle.
    const auto store = SharedPreferences::open(inside);
    // A plain file where the folder belongs: no write can succeed, not even as root.
    QFile blocker(QDir(m_folder.path()).filePath(QStringLiteral("support")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogCapture logs;
    EXPECT_FALSE(store->setString("current_vpn_id", "server-7"));
    // This key was never set, and removing an absent key normally writes nothing and returns true.
    // Here the value set before has not reached the file, so the call tries the write again and
    // fails too.
    EXPECT_FALSE(store->remove("last_notification_id"));
    EXPECT_EQ(store->getString("current_vpn_id"), "server-7");
    const auto warnings = logs.matching(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u) << logs.dump();
    // The warnings may report the failure but must not reveal the stored value.
    EXPECT_EQ(logs.dump().find("server-7"), std::string::npos);
}

TEST(SharedPreferencesFullDiskTest, AWriteOnAFullDiskFailsAndKeepsTheFileAndItsBackup) {
    FullDisk disk;
    const QString path = SharedPreferences::filePathIn(disk.path());
    const QString backup = disk.filePath(QString::fromUtf8(PreferenceFile::backupFileName.data()));
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    };
    {
        const auto store = SharedPreferences::open(path);
        ASSERT_TRUE(store->setString("current_vpn_id", "server-7"));
        ASSERT_TRUE(store->setInt("installation_date_timestamp", 1700000000000));
    }
    // With the disk not yet full, the health check makes the backup, which the next lines confirm
    // is a byte-for-byte copy.
    Utils::verifySharedPreferenceFileHealth(disk.path());
    const QByteArray file = bytesOf(path);
    ASSERT_EQ(bytesOf(backup), file);
    const auto store = SharedPreferences::open(path);

    // The store was opened and both files were written while there was room, so what follows tests
    // only replacing them.
    disk.fill();
    LogCapture logs;
    EXPECT_FALSE(store->setString("current_vpn_id", "server-8"));
    EXPECT_FALSE(store->remove("installation_date_timestamp"));
    EXPECT_EQ(store->getString("current_vpn_id"), "server-8");
    EXPECT_EQ(logs.matching(LogLevel::Warning).size(), 2u) << logs.dump();
    // The next start on the same full disk: the health check cannot refresh the backup either.
    Utils::verifySharedPreferenceFileHealth(disk.path());

    EXPECT_EQ(bytesOf(path), file);
    EXPECT_EQ(bytesOf(backup), file);
    // The new value lived only in memory: the open store says "server-8", while a new one finds
    // the "server-7" last written.
    EXPECT_EQ(SharedPreferences::open(path)->getString("current_vpn_id"), "server-7");
    // No half-written file is left beside them.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(),
              disk.isTmpfs() ? 3 : 2);
}

TEST_F(SharedPreferencesTest, TextThatIsNoUtf8IsRefusedAndChangesNothing) {
    const auto store = SharedPreferences::open(path());
    store->setString("route", "ir");
    // The bytes 0xff and 0xfe never occur in UTF-8. The text is checked before anything changes,
    // so memory and file both keep "ir".
    EXPECT_THROW(store->setString("route", "\xff\xfe"), ArgumentError);
    EXPECT_EQ(store->getString("route"), "ir");
    EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.route": "ir"})"));
}

}  // namespace

namespace {

// A batch reaches the file once, at its end, also when its body fails.
TEST_F(SharedPreferencesTest, ABatchWritesTheFileOnceAtItsEnd) {
    const auto store = SharedPreferences::open(path());
    ASSERT_TRUE(store->setInt("kept", 1));
    const QByteArray before = fileText();
    EXPECT_TRUE(store->batch([&] {
        store->setInt("a", 2);
        store->setString("b", "two");
        // The batch has already set two values here, yet the file must still be as it was before.
        EXPECT_EQ(fileText(), before);
    }));
    EXPECT_EQ(fileJson(),
              Json::parse(R"({"skarnelio.kept":1,"skarnelio.a":2,"skarnelio.b":"two"})"));

    EXPECT_THROW(store->batch([&] {
        store->setInt("c", 3);
        throw StateError("the body failed");
    }),
                 StateError);
    // A failing body undoes nothing: its exception reaches the caller, and the value set before
    // the throw is written all the same.
    EXPECT_EQ(fileJson()["skarnelio.c"], 3);
}

TEST_F(SharedPreferencesTest, OnlyAChangeWritesTheFile) {
    writeFile(R"({"skarnelio.mux":true,"skarnelio.port":10808,"skarnelio.route":"ir","other":1})");
    const auto store = SharedPreferences::open(path());
    // Counting begins after the file was prepared and loaded, so only the store's own writes are
    // seen.
    FileWrites writes(path());
    // Each of these leaves the values as they are and returns true without writing, so true does
    // not mean that a write took place.
    const struct {
        const char* what;
        std::function<bool()> write;
    } noChanges[] = {
        {"the same flag", [&] { return store->setBool("mux", true); }},
        {"the same integer", [&] { return store->setInt("port", 10808); }},
        {"the same text", [&] { return store->setString("route", "ir"); }},
        {"an absent key removed", [&] { return store->remove("last_notification_id"); }},
        {"a batch of the same values",
         [&] {
             return store->batch([&] {
                 store->setInt("port", 10808);
                 store->remove("current_vpn_id");
             });
         }},
    };
    for (const auto& c : noChanges) {
        EXPECT_TRUE(c.write()) << c.what;
        // Checked after every case, so the first call that writes is named in the failure.
        EXPECT_EQ(writes.count(), 0) << c.what;
    }

    // A value of another kind is a change, as is every real one.
    EXPECT_TRUE(store->setInt("mux", 1));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(store->setString("route", "de"));
    EXPECT_TRUE(store->remove("port"));
    EXPECT_EQ(writes.count(), 3);
    EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.mux":1,"skarnelio.route":"de","other":1})"));
    EXPECT_TRUE(store->clear());
    EXPECT_TRUE(store->clear());
    // The first clear is the fourth write. The second finds no prefixed member left and writes
    // nothing, although "other" is still in the file.
    EXPECT_EQ(writes.count(), 4);
    EXPECT_EQ(fileJson(), Json::parse(R"({"other":1})"));
}

}  // namespace
