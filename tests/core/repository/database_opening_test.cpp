/*
 * Tests how a database file comes to be opened: lazily by the first statement or ahead of it, with
 * the right key, another key or a blank one, after a failed path lookup and after a drop.
 * TestDatabase supplies the file and counts the path lookups, reopen() starts a further run on the
 * same file, and openRaw() gives a separate connection for looking at the schema. The seeded
 * "domains" table serves as the sign of a new file, and rows a test adds itself as the sign of the
 * old one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/errors/errors.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/test_database.h"
#include "support/file_bytes.h"

namespace {

// The texts SQLite keeps in sqlite_master (it drops "IF NOT EXISTS" and the final ";").
const std::vector<std::vector<std::string>>
    expectedTables =
        {
            {"vpns",
             R"(CREATE TABLE "vpns" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "ip" TEXT NOT NULL, "port" INTEGER NOT NULL, "country" TEXT NOT NULL, "city" TEXT NULL, "public" INTEGER NOT NULL DEFAULT 1 CHECK ("public" IN (0, 1)), "owner" TEXT NULL, "config" TEXT NOT NULL, "url" TEXT NOT NULL DEFAULT '', "protocol" TEXT NOT NULL DEFAULT 'none', "remark" TEXT NULL, "subscription" TEXT NULL, "details" TEXT NULL, PRIMARY KEY ("id"), UNIQUE ("ip", "port", "protocol")))"},
            {"vpn_statuses",
             R"(CREATE TABLE "vpn_statuses" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "speed" REAL NOT NULL DEFAULT 0.0, "status" INTEGER NOT NULL DEFAULT 1 CHECK ("status" IN (0, 1)), "your_speed" REAL NULL, PRIMARY KEY ("id")))"},
            {"domains",
             R"(CREATE TABLE "domains" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "domain_name" TEXT NOT NULL, "status" INTEGER NOT NULL DEFAULT 1 CHECK ("status" IN (0, 1)), "preliminary" INTEGER NOT NULL DEFAULT 0 CHECK ("preliminary" IN (0, 1)), PRIMARY KEY ("id"), UNIQUE ("domain_name")))"},
            {"subscriptions",
             R"(CREATE TABLE "subscriptions" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "url" TEXT NOT NULL DEFAULT '', "remark" TEXT NULL, "manually_update" INTEGER NOT NULL DEFAULT 1 CHECK ("manually_update" IN (0, 1)), "automatically_update" INTEGER NOT NULL DEFAULT 0 CHECK ("automatically_update" IN (0, 1)), "is_speed_checked" INTEGER NOT NULL DEFAULT 1 CHECK ("is_speed_checked" IN (0, 1)), PRIMARY KEY ("id"), UNIQUE ("url")))"},
            {"vpn_test_speeds",
             R"(CREATE TABLE "vpn_test_speeds" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "ip" TEXT NOT NULL, "port" INTEGER NOT NULL, "telnet" INTEGER NOT NULL DEFAULT 0 CHECK ("telnet" IN (0, 1)), "google204" INTEGER NOT NULL DEFAULT 0 CHECK ("google204" IN (0, 1)), "site_checker" INTEGER NOT NULL DEFAULT 0 CHECK ("site_checker" IN (0, 1)), "download_file" INTEGER NOT NULL DEFAULT 0 CHECK ("download_file" IN (0, 1)), "error" TEXT NULL, PRIMARY KEY ("id")))"},
            {"routing_rules",
             R"(CREATE TABLE "routing_rules" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "type" TEXT NOT NULL DEFAULT 'none', "value" TEXT NOT NULL, "status" INTEGER NOT NULL DEFAULT 1 CHECK ("status" IN (0, 1)), PRIMARY KEY ("id"), UNIQUE ("value", "type")))"},
            {"geo_dats",
             R"(CREATE TABLE "geo_dats" ("id" TEXT NOT NULL, "create_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "update_date" INTEGER NOT NULL, "deletion_date" INTEGER NULL, "last_sync_date" INTEGER NULL, "geo_type" TEXT NOT NULL DEFAULT 'ip', "country_type" TEXT NOT NULL, "remarks" TEXT NULL, "value" TEXT NOT NULL DEFAULT '[]', PRIMARY KEY ("id"), UNIQUE ("geo_type", "country_type")))"},
};

}  // namespace

TEST(DatabaseOpening, NewFileIsEncryptedWithTheSchemaAndReopensOnlyWithItsKey) {
    TestDatabase t;
    EXPECT_FALSE(std::filesystem::exists(t.file()))
        << "nothing is opened before the first statement";
    EXPECT_EQ(t.locateCalls(), 0);

    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 0);
    EXPECT_EQ(t.locateCalls(), 1);

    // The schema is compared as exact text in order of creation, so any change to a CREATE
    // statement, even in its spacing, or to the order of the tables must be made in the expected
    // lists as well.
    auto raw = t.openRaw();
    EXPECT_EQ(
        selectAll(*raw, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
        expectedTables);
    // SQLite makes indexes of its own for PRIMARY KEY and UNIQUE and stores no text for them; "sql
    // NOT NULL" leaves those out.
    EXPECT_EQ(
        selectAll(*raw,
                  "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql NOT NULL "
                  "ORDER BY rowid"),
        (std::vector<std::vector<std::string>>{
            {"vpn_statuses_by_delay",
             R"(CREATE INDEX "vpn_statuses_by_delay" ON "vpn_statuses" ("status", ("your_speed" IS NULL), "your_speed", "speed" DESC))"},
            {"vpn_statuses_by_own_delay",
             R"(CREATE INDEX "vpn_statuses_by_own_delay" ON "vpn_statuses" ("your_speed") WHERE "your_speed" IS NOT NULL)"},
            {"vpns_by_owner", R"(CREATE INDEX "vpns_by_owner" ON "vpns" ("owner"))"},
            {"vpns_not_synchronised",
             R"(CREATE INDEX "vpns_not_synchronised" ON "vpns" ("owner") WHERE "last_sync_date" IS NULL AND "public" = 1)"}}));
    EXPECT_EQ(selectInt(*raw, "PRAGMA user_version"), DatabaseSchema::version);
    raw.reset();
    // Read before any reopening and kept for the last check, where the file set aside must match
    // it byte for byte.
    const std::string bytes = fileBytes(t.file());
    ASSERT_GE(bytes.size(), 16u);
    // A plain SQLite file starts with these 16 bytes, the last of them a NUL. The explicit length
    // keeps that NUL; without it the string would have 15 characters, and the check would pass for
    // an unencrypted file too.
    EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));

    // The next run opens it with the same key and finds the seed it wrote once.
    const auto seedRows = selectInt(t.db(), "SELECT count(*) FROM domains");
    auto next = t.reopen();
    EXPECT_EQ(selectInt(*next, "SELECT count(*) FROM domains"), seedRows);

    // Another key cannot read it (the cipher cannot tell that from damage): the file is kept
    // aside as it was, and that run goes on with a new one.
    next.reset();
    // The earlier run is closed first, so that it no longer holds the file when this one moves it
    // aside.
    auto wrong = t.reopen("another key entirely");
    // The same number of seed rows shows that the replacement file was seeded as well, not merely
    // created.
    EXPECT_EQ(selectInt(*wrong, "SELECT count(*) FROM domains"), seedRows);
    ASSERT_EQ(t.keptFiles().size(), 1u);
    EXPECT_EQ(fileBytes(t.keptFiles().front()), bytes);
}

TEST(DatabaseOpening, BlankKeyFailsBeforeTheFileIsKeyedAndIsTriedAgain) {
    // A key of nothing but spaces and tabs counts as blank, just like an empty one.
    for (const std::string key : {"", "   \t "}) {
        TestDatabase t(key);
        // The second attempt must fail with the same error: the first failure leaves no
        // half-opened database behind for later statements to use.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                selectInt(t.db(), "SELECT 1");
                ADD_FAILURE() << "opened with a blank key";
            } catch (const StateError& error) {
                EXPECT_STREQ(error.what(), "Database password must never be empty");
            }
        }
        EXPECT_EQ(t.locateCalls(), 1) << "the path is worked out once";
    }
}

TEST(DatabaseOpening, PathFailureFailsEveryStatementOfTheRun) {
    // Declared before the database, since the lambda holds a reference to it and may run at any
    // statement.
    int calls = 0;
    Database db({.locateFile = [&]() -> std::filesystem::path {
                     ++calls;
                     throw StateError("no application-support folder");
                 },
                 .key = std::string(testDatabaseKey)});
    // Three statements fail, yet the lookup runs once: its failure is remembered and not tried
    // again for this Database.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(selectInt(db, "SELECT 1"), StateError);
    }
    EXPECT_EQ(calls, 1);
}

TEST(DatabaseOpening, DropClosesDeletesAndStartsAgainWithANewSeededFile) {
    TestDatabase t;
    t->execute("INSERT INTO vpn_statuses (id, update_date) VALUES ('a', 1)", {}, {"vpn_statuses"});
    const auto seeded = selectInt(t.db(), "SELECT count(*) FROM domains");
    // Emptied so that the count after the drop can only come from fresh seeding; rows left over
    // from the old file would give 0.
    t->execute("DELETE FROM domains", {}, {"domains"});

    t->drop();
    // Has to come before the next select, because that statement creates the file again.
    EXPECT_FALSE(std::filesystem::exists(t.file()));

    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpn_statuses"), 0);
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains"), seeded);
    EXPECT_TRUE(std::filesystem::exists(t.file()));
    EXPECT_EQ(selectInt(*t.openRaw(), "PRAGMA user_version"), DatabaseSchema::version);
}

// Opened ahead, on a thread of its own, a file ends as the first statement would have opened it:
// made and seeded, reopened, kept aside when unreadable, refused for a blank key (and tried again),
// and closed and deleted by a drop that comes first.
TEST(DatabaseOpening, OpenedAheadAFileEndsAsTheFirstStatementWouldHaveOpenedIt) {
    // Both ways run through the same checks, so a difference between them shows up as a failure in
    // one pass only; the trace names which.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "opened ahead" : "opened by the first statement");
        // Does nothing in the first pass, where the select that follows opens the file.
        const auto start = [ahead](Database& db) {
            if (ahead) {
                db.openAhead();
                db.openAhead();  // a second call changes nothing
            }
        };

        TestDatabase t;
        start(t.db());
        EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 0);
        // Opening ahead, twice, and then running a statement still adds up to a single path
        // lookup.
        EXPECT_EQ(t.locateCalls(), 1);
        EXPECT_EQ(selectInt(*t.openRaw(), "PRAGMA user_version"), DatabaseSchema::version);
        const auto seedRows = selectInt(t.db(), "SELECT count(*) FROM domains");
        // Without this the later comparisons with seedRows could hold as 0 equal to 0.
        EXPECT_GT(seedRows, 0);
        // This row marks the file: finding it after reopening proves that the same file was
        // opened, and missing it under another key proves that a new one was started.
        t->execute("INSERT INTO vpn_statuses (id, update_date) VALUES ('a', 1)", {},
                   {"vpn_statuses"});

        auto next = t.reopen();
        start(*next);
        EXPECT_EQ(selectInt(*next, "SELECT count(*) FROM vpn_statuses"), 1);
        next.reset();

        auto wrong = t.reopen("another key entirely");
        start(*wrong);
        EXPECT_EQ(selectInt(*wrong, "SELECT count(*) FROM vpn_statuses"), 0);
        EXPECT_EQ(selectInt(*wrong, "SELECT count(*) FROM domains"), seedRows);
        EXPECT_EQ(t.keptFiles().size(), 1u);
        wrong.reset();

        TestDatabase blank(std::string("  "));
        start(blank.db());
        // A failure met while opening ahead is not thrown by openAhead(); it has to surface at the
        // statement, and again at the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(selectInt(blank.db(), "SELECT 1"), StateError);
        }
        EXPECT_EQ(blank.locateCalls(), 1);

        TestDatabase dropped;
        // No statement runs between opening ahead and the drop, so the opening may still be under
        // way when the drop is called; even then no file may be left afterwards.
        start(dropped.db());
        dropped->drop();
        EXPECT_FALSE(std::filesystem::exists(dropped.file()));
        // The drop does not end the use of the database: the next statement opens a new file with
        // the full seed.
        EXPECT_EQ(selectInt(dropped.db(), "SELECT count(*) FROM domains"), seedRows);
    }
}
