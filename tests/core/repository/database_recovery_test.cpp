/*
 * Puts a damaged, foreign, empty or locked database file in place and then uses the database as a
 * caller would, to see which files are replaced and which are left alone. Each test prepares the
 * file before its first call to `t.db()`, because that call opens it and may already move it
 * aside. Unreadable content leads to a kept copy and a newly seeded file, whereas a lock leads
 * only to waiting and a busy error, with the file untouched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include <sqlite3.h>

#include "base/errors/errors.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/test_database.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"

namespace {

using namespace std::chrono_literals;

// Creates the parent folder first, since no database may have been opened there yet. The stream is
// a temporary, so it is flushed and closed before the function returns and the next open sees the
// full content.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Opening with both `in` and `out` keeps the existing content; `out` alone would truncate the
// file. The length stays the same as long as the offset plus the new bytes lie within the file.
void overwrite(const std::filesystem::path& file, std::size_t offset, std::string_view bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Directory iteration has no fixed order, so the names are sorted to be comparable with a literal
// list.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file as an earlier run leaves it, with a table large enough to span many pages.
void writeEarlierRun(TestDatabase& t, const std::string& key = std::string(testDatabaseKey)) {
    auto earlier = t.reopen(key);
    earlier->transaction([&] {
        // The ids alone come to 124,890 bytes (1500 times 80, plus 4,890 digits), more than 30
        // pages of 4096 bytes. That leaves plenty of pages behind the first one to cut off or
        // damage.
        for (int i = 0; i < 1500; ++i) {
            earlier->execute("INSERT INTO vpn_statuses (id, update_date) VALUES (?, 1)",
                             {std::string(80, 'x') + std::to_string(i)}, {"vpn_statuses"});
        }
    });
}

constexpr std::size_t pageSize = 4096;

}  // namespace

TEST(DatabaseRecovery, AnUnreadableOrDamagedFileIsKeptAsideAndAFreshOneSeeded) {
    struct Case {
        const char* name;
        // Runs on a TestDatabase whose `db()` has not been called yet, so the damage is there
        // before the opening under test.
        std::function<void(TestDatabase&)> damage;
        // The damage shows at opening; otherwise only a read of the large table meets it.
        bool atOpening;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](TestDatabase& t) { writeBytes(t.file(), std::string(3 * pageSize, '\x5a')); }, true},
        {"truncated",
         [](TestDatabase& t) {
             writeEarlierRun(t);
             // Keeps the first half, so the start of the file is intact and the later pages are
             // missing.
             std::filesystem::resize_file(t.file(), std::filesystem::file_size(t.file()) / 2);
         },
         true},
        {"damaged first page",
         [](TestDatabase& t) {
             writeEarlierRun(t);
             // Byte 200 lies in the first page, which spans bytes 0 to 4095 and is needed for any
             // opening.
             overwrite(t.file(), 200, "damaged!");
         },
         true},
        {"another key",
         [](TestDatabase& t) { writeEarlierRun(t, "a key of another build entirely"); }, true},
        {"damaged inner page",
         [](TestDatabase& t) {
             writeEarlierRun(t);
             const auto pages = std::filesystem::file_size(t.file()) / pageSize;
             // The integer division picks a whole page, and 100 bytes are skipped within it: a
             // file of 100 pages is hit at 50 * 4096 + 100 = 204,900. The first page stays intact,
             // so the opening succeeds.
             overwrite(t.file(), (pages / 2) * pageSize + 100, "damaged!");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase t;
        c.damage(t);
        // Taken before `t.db()` runs, because the file no longer has this name once it is set
        // aside. The log capture also starts here, leaving out whatever the damage step logged.
        const std::string damaged = fileBytes(t.file());
        LogCapture logs;

        if (c.atOpening) {
            // The caller gets no error: the same call that meets the damage already answers from
            // the replacement, where the 1500 earlier rows are gone.
            EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"), 0);
        } else {
            EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains"), 17);
            try {
                // The damaged page holds the table or one of its indexes: reads of the columns
                // that only the table, or only each index, holds in full meet it.
                for (const char* read :
                     {"SELECT count(update_date) FROM vpn_statuses",
                      "SELECT count(id) FROM vpn_statuses INDEXED BY "
                      "sqlite_autoindex_vpn_statuses_1",
                      "SELECT count(speed) FROM vpn_statuses INDEXED BY vpn_statuses_by_delay"}) {
                    selectInt(t.db(), read);
                }
                ADD_FAILURE() << "the damage was not met";
            } catch (const DatabaseError& error) {
                // The low byte of an extended code is the primary one: SQLITE_CORRUPT_INDEX is
                // 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
                EXPECT_EQ(error.extendedCode() & 0xff, SQLITE_CORRUPT) << error.what();
            }
        }

        // The file is kept beside the new one, byte for byte, under a dated name.
        ASSERT_EQ(t.keptFiles().size(), 1u);
        const auto kept = t.keptFiles().front();
        EXPECT_EQ(kept.parent_path(), t.file().parent_path());
        EXPECT_TRUE(std::regex_match(kept.filename().string(),
                                     std::regex(R"(skarnelio\.unreadable-\d{8}-\d{6}\.sqlite)")))
            << kept;
        EXPECT_EQ(fileBytes(kept), damaged);
        // The exact list also rules out leftover journal files. The order holds because "sqlite"
        // sorts before "unreadable".
        EXPECT_EQ(filesIn(t.file().parent_path()),
                  (std::vector<std::string>{"skarnelio.sqlite", kept.filename().string()}));
        // Said once in the log, without blaming the key.
        const auto warnings = logs.matching(LogLevel::Warning, kept.filename().string());
        ASSERT_EQ(warnings.size(), 1u) << logs.dump();
        EXPECT_EQ(warnings.front().message.find("key"), std::string::npos)
            << warnings.front().message;

        // A fresh, seeded database of the current schema that keeps working.
        EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains"), 17);
        EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"), 0);
        t->execute("INSERT INTO vpn_statuses (id, update_date) VALUES ('a', 1)", {},
                   {"vpn_statuses"});
        EXPECT_EQ(selectInt(*t.openRaw(), "PRAGMA user_version"), DatabaseSchema::version);
        // A second opening must find the row just written and accept the new file, so the number
        // of kept files stays at one.
        EXPECT_EQ(selectInt(*t.reopen(), "SELECT count(*) FROM vpn_statuses"), 1);
        EXPECT_EQ(t.keptFiles().size(), 1u);
    }
}

TEST(DatabaseRecovery, AZeroLengthFileIsSeededAsNew) {
    TestDatabase t;
    // SQLite takes an empty file for a new database, so there is no content to keep aside.
    writeBytes(t.file(), "");
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains"), 17);
    EXPECT_TRUE(t.keptFiles().empty());
    EXPECT_EQ(filesIn(t.file().parent_path()), std::vector<std::string>{"skarnelio.sqlite"});
}

TEST(DatabaseRecovery, ALockOfAnotherConnectionIsWaitedForThenReportedBusy) {
    TestDatabase t(std::string(testDatabaseKey), 300ms);
    writeEarlierRun(t);
    const std::string before = fileBytes(t.file());
    auto other = t.openRaw();

    // Takes the lock, expects the read to fail no sooner than the 300 ms time-out, then releases
    // the lock so that the next read can succeed.
    const auto expectBusyAfterTheWait = [&](const char* when) {
        SCOPED_TRACE(when);
        other->execute("BEGIN EXCLUSIVE");
        const auto start = std::chrono::steady_clock::now();
        try {
            selectInt(t.db(), "SELECT count(*) FROM vpn_statuses");
            ADD_FAILURE() << "read through another connection's lock";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.extendedCode() & 0xff, SQLITE_BUSY) << error.what();
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        other->execute("ROLLBACK");
    };
    expectBusyAfterTheWait("at opening");
    // The failed opening is not final: the same TestDatabase opens once the lock is gone and still
    // has its 1500 rows.
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"), 1500);
    expectBusyAfterTheWait("once open");
    // A busy file must not be mistaken for a damaged one, which would replace good data with an
    // empty database.
    EXPECT_EQ(fileBytes(t.file()), before);
    EXPECT_TRUE(t.keptFiles().empty());

    // A lock given up within the time-out is simply waited for.
    TestDatabase patient;
    writeEarlierRun(patient);
    auto holder = patient.openRaw();
    holder->execute("BEGIN EXCLUSIVE");
    // The lock ends after about 100 ms while the main thread is waiting inside its read. The
    // thread uses `holder` by reference, so it has to be joined before that goes out of scope.
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder->execute("ROLLBACK");
    });
    EXPECT_EQ(selectInt(patient.db(), "SELECT count(*) FROM vpn_statuses"), 1500);
    release.join();
}
