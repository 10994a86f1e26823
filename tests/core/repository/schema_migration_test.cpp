#include <gtest/gtest.h>

#include <set>

#include "base/errors/errors.h"
#include "core/assets/constants.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/schema_fixtures.h"
#include "core/repository/test_database.h"
#include "support/log_capture.h"

namespace {

std::set<std::string> columnsOf(SqliteConnection& c, const std::string& table) {
    std::set<std::string> names;
    for (const auto& r : selectAll(c, "PRAGMA table_info(\"" + table + "\")")) {
        names.insert(r[1]);
    }
    return names;
}

std::set<std::string> namesOf(SqliteConnection& c, const std::string& type) {
    std::set<std::string> names;
    for (const auto& r : selectAll(c, "SELECT name FROM sqlite_master WHERE type = '" + type +
                                          "' AND name NOT LIKE 'sqlite_%'")) {
        names.insert(r[0]);
    }
    return names;
}

// A file of the given version, with rows put in by `fill` on the raw connection.
void prepareFile(TestDatabase& t, int version, const std::string& fill) {
    std::filesystem::create_directories(t.file().parent_path());
    auto raw = t.openRaw();
    createSchemaOfVersion(*raw, version);
    raw->execute(fill);
}

std::vector<std::string> domainNames(Database& db) {
    std::vector<std::string> names;
    for (const auto& r : selectAll(db, "SELECT domain_name FROM domains ORDER BY domain_name")) {
        names.push_back(r[0]);
    }
    return names;
}

// The connection-test sites, in the order of domainNames().
std::vector<std::string> sortedSeedNames() {
    std::vector<std::string> names;
    for (const auto& site : Constants::connectionTestUrl()) {
        names.push_back(site.domainName);
    }
    std::sort(names.begin(), names.end());
    return names;
}
const std::vector<std::string> seedNames = sortedSeedNames();

}  // namespace

// Every older version ends at the current version with every table, column and index of the
// current schema (the added columns at the end of their tables), and with the rows its path keeps.
TEST(SchemaMigration, EveryOlderVersionEndsWithTheCurrentSchema) {
    struct Case {
        int version;
        std::string fill;
        std::vector<std::string> domains;  // the check sites afterwards
        std::string check;                 // a query over the upgraded file
        std::vector<std::vector<std::string>> checked;
    };
    const std::string aServer =
        "INSERT INTO vpns (id, update_date, ip, port, country, config) "
        "VALUES ('v1', 5, '10.0.0.1', 443, 'de', '{}');";
    const Case cases[] = {
        // The first schema is dropped: seven empty tables, not even a seed.
        {1,
         "INSERT INTO vpns VALUES ('v1', '10.0.0.1', 443);",
         {},
         "SELECT count(*) FROM vpns",
         {{"0"}}},
        // Added columns take their defaults; the measured delay stays.
        {4,
         aServer + "INSERT INTO vpn_statuses (id, update_date, speed, status, your_speed) "
                   "VALUES ('v1', 5, 2.5, 1, 120.0);",
         seedNames,
         "SELECT v.protocol, v.url, v.remark, v.subscription, v.details, s.your_speed "
         "FROM vpns v JOIN vpn_statuses s ON s.id = v.id",
         {{"none", "", "NULL", "NULL", "NULL", "120.000000"}}},
        // A check site the user added is gone after the table is made again at version 13.
        {7,
         "INSERT INTO domains (id, update_date, domain_name, status) "
         "VALUES ('d1', 5, 'https://mine.example', 1);",
         seedNames,
         "SELECT count(*) FROM vpns",
         {{"0"}}},
        {12,
         "INSERT INTO domains (id, update_date, domain_name, status) "
         "VALUES ('d1', 5, 'https://mine.example', 1);",
         seedNames,
         "SELECT count(*) FROM geo_dats",
         {{"0"}}},
        // Version 13 loses its country-bypass rules and gains the geo table.
        {13,
         "INSERT INTO routing_rules (id, update_date, type, value) VALUES "
         "('r1', 5, 'countryBypass', 'g1'), ('r2', 5, 'countryBypass', 'g2'), "
         "('r3', 5, 'countryBypass', 'g3'), ('r4', 5, 'countryProxy', 'g4');",
         {},
         "SELECT id, type FROM routing_rules",
         {{"r4", "countryProxy"}}},
        // Version 14 only gets its version number.
        {14, aServer, {}, "SELECT id, protocol FROM vpns", {{"v1", "none"}}},
        // Version 15 gains the indexes of the server lists; its rows stay readable.
        {15,
         aServer + "INSERT INTO vpn_statuses (id, update_date, speed, status, your_speed) "
                   "VALUES ('v1', 5, 2.5, 1, 120.0);",
         {},
         "SELECT v.id, s.your_speed FROM vpns v JOIN vpn_statuses s ON s.id = v.id "
         "WHERE s.status = 1 ORDER BY (s.your_speed IS NULL), s.your_speed",
         {{"v1", "120.000000"}}},
        // Version 16's index of the owners gives way to one that holds the ids too.
        {16,
         aServer + "UPDATE vpns SET owner = 'me';",
         {},
         "SELECT id FROM vpns WHERE owner = 'me'",
         {{"v1"}}},
        // A delay that a server's own test stored as its speed figure is taken back: a private
        // server's, also after a later run replaced the delay, and a shared server's just tested
        // (delay and figure alike); a listed server's figure stays, also that of a private one.
        {17,
         "INSERT INTO vpns (id, update_date, ip, port, country, config, public) VALUES "
         "('own', 5, '10.0.0.1', 443, 'de', '{}', 0), ('shared', 5, '10.0.0.2', 443, 'de', '{}', "
         "1),"
         " ('listed', 5, '10.0.0.3', 443, 'de', '{}', 1), ('new', 5, '10.0.0.4', 443, 'de', '{}', "
         "0);"
         "INSERT INTO vpn_statuses (id, update_date, speed, status, your_speed) VALUES "
         "('own', 5, 5.0, 1, 7.0), ('shared', 5, 12.0, 1, 12.0), ('listed', 5, 250.5, 1, 30.0),"
         " ('new', 5, 0.0, 1, NULL);",
         {},
         "SELECT id, speed, your_speed FROM vpn_statuses ORDER BY id",
         {{"listed", "250.500000", "30.000000"},
          {"new", "0.000000", "NULL"},
          {"own", "0.000000", "7.000000"},
          {"shared", "0.000000", "12.000000"}}},
        // Version 17 gains the index of the servers not yet synchronised; what it finds stays.
        {17,
         aServer + "UPDATE vpns SET owner = 'me';",
         {},
         "SELECT id FROM vpns WHERE last_sync_date IS NULL AND owner = 'me' AND public = 1",
         {{"v1"}}},
        // Version 19's index of the owners and ids gives way to the owner's alone and one of the
        // delays; the own servers are found in both orders.
        {19,
         "INSERT INTO vpns (id, update_date, ip, port, country, config, owner) VALUES "
         "('first', 5, '10.0.0.1', 443, 'de', '{}', 'me'), ('second', 5, '10.0.0.2', 443, 'de', "
         "'{}', 'me');"
         "INSERT INTO vpn_statuses (id, update_date, your_speed) VALUES ('second', 5, 80.0);",
         {},
         "SELECT * FROM (SELECT id FROM vpns INDEXED BY vpns_by_owner WHERE owner = 'me' "
         "ORDER BY rowid) UNION ALL SELECT * FROM (SELECT id FROM vpn_statuses INDEXED BY "
         "vpn_statuses_by_own_delay WHERE your_speed IS NOT NULL)",
         {{"first"}, {"second"}, {"second"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        TestDatabase t;
        prepareFile(t, c.version, c.fill);

        EXPECT_EQ(selectAll(t.db(), c.check), c.checked);
        EXPECT_EQ(domainNames(t.db()), c.domains);

        auto raw = t.openRaw();
        EXPECT_EQ(selectInt(*raw, "PRAGMA user_version"), DatabaseSchema::version);
        std::set<std::string> expectedTables;
        for (const auto* table : DatabaseSchema::allTables()) {
            expectedTables.insert(table->name);
            std::set<std::string> expectedColumns;
            for (const auto& column : table->columns) {
                expectedColumns.insert(column.name);
            }
            EXPECT_EQ(columnsOf(*raw, table->name), expectedColumns) << table->name;
        }
        EXPECT_EQ(namesOf(*raw, "table"), expectedTables);
        std::set<std::string> expectedIndexes;
        for (const auto& index : DatabaseSchema::allIndexes()) {
            expectedIndexes.insert(index.name);
        }
        EXPECT_EQ(namesOf(*raw, "index"), expectedIndexes);
    }
}

// The tables of version 14 keep their schema text (no column renamed or rewritten); only the
// indexes of the server lists are added.
TEST(SchemaMigration, VersionFourteenKeepsItsSchemaText) {
    TestDatabase t;
    prepareFile(t, 14, "");
    const std::string tables = "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name";
    const auto before = selectAll(*t.openRaw(), tables);
    selectInt(t.db(), "SELECT 1");
    EXPECT_EQ(selectAll(*t.openRaw(), tables), before);
}

TEST(SchemaMigration, NewerFileIsOpenedAsItIs) {
    TestDatabase t;
    const int newer = DatabaseSchema::version + 1;
    prepareFile(t, 14,
                "PRAGMA user_version = " + std::to_string(newer) +
                    "; INSERT INTO domains (id, update_date, "
                    "domain_name) VALUES ('d1', 5, 'https://mine.example');");
    EXPECT_EQ(domainNames(t.db()), std::vector<std::string>{"https://mine.example"});
    EXPECT_EQ(selectInt(*t.openRaw(), "PRAGMA user_version"), newer);
}

// An upgrade that stopped half-way under an earlier build had already added a column.
TEST(SchemaMigration, ColumnThatExistsIsNotAddedAgain) {
    TestDatabase t;
    prepareFile(t, 11, "ALTER TABLE vpns ADD COLUMN \"details\" TEXT NULL;");
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM vpns"), 0);
    EXPECT_EQ(selectInt(*t.openRaw(), "PRAGMA user_version"), DatabaseSchema::version);
}

TEST(SchemaMigration, FailedUpgradeLeavesTheFileAtItsVersionAndFailsTheRun) {
    TestDatabase t;
    // A version-13 file without its rule table: the step that deletes the old rules fails after
    // the geo table was created.
    prepareFile(t, 13, "DROP TABLE routing_rules;");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(selectInt(t.db(), "SELECT count(*) FROM vpns"), DatabaseError);
    }
    auto raw = t.openRaw();
    EXPECT_EQ(selectInt(*raw, "PRAGMA user_version"), 13);
    EXPECT_FALSE(namesOf(*raw, "table").contains("geo_dats"));
}

TEST(SchemaMigration, NewFileHoldsTheSeventeenConnectionTestSites) {
    TestDatabase t;
    EXPECT_EQ(domainNames(t.db()), seedNames);
    ASSERT_EQ(seedNames.size(), 17u);
    // Only the two connectivity checks are active, and they are the preliminary ones.
    EXPECT_EQ(selectAll(t.db(),
                        "SELECT domain_name, status, preliminary FROM domains "
                        "WHERE status = 1 OR preliminary = 1 ORDER BY domain_name"),
              (std::vector<std::vector<std::string>>{
                  {"http://connectivitycheck.gstatic.com/generate_204", "1", "1"},
                  {"http://cp.cloudflare.com", "1", "1"}}));
    for (const char* table : {"vpns", "vpn_statuses", "subscriptions", "vpn_test_speeds",
                              "routing_rules", "geo_dats"}) {
        EXPECT_EQ(selectInt(t.db(), std::string("SELECT count(*) FROM ") + table), 0) << table;
    }
}

TEST(SchemaMigration, SeedReplacesItsSitesRemovesBareHostsAndKeepsOthers) {
    TestDatabase t;
    // An older build's bare-host rows of the seven "https://" sites named by a host alone, a site
    // of the user's, a bare address (the resolver's, not a host name), and a seed site the user
    // switched on.
    t->execute(
        "INSERT INTO domains (id, update_date, domain_name, status) VALUES "
        "('b1', 5, 'google.com', 1), ('b2', 5, 'instagram.com', 1), ('b3', 5, 'telegram.org', 1), "
        "('b4', 5, 'tiktok.com', 1), ('b5', 5, 'facebook.com', 1), ('b6', 5, 'whatsapp.com', 1), "
        "('b7', 5, 'youtube.com', 1), ('mine', 5, 'https://mine.example', 1), "
        "('address', 5, '1.1.1.1', 1)",
        {}, {"domains"});
    t->execute("UPDATE domains SET status = 1 WHERE domain_name = 'https://youtube.com'", {},
               {"domains"});
    const auto seedIds =
        selectAll(t.db(), "SELECT id FROM domains WHERE domain_name LIKE 'http%' AND id <> 'mine'");
    ASSERT_EQ(seedIds.size(), 17u);

    t->generateInitialData();
    t->generateInitialData();

    auto expected = seedNames;
    expected.push_back("https://mine.example");
    expected.push_back("1.1.1.1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(domainNames(t.db()), expected) << "17 seed rows, not 34";
    EXPECT_EQ(
        selectInt(t.db(), "SELECT status FROM domains WHERE domain_name = 'https://youtube.com'"),
        0);
    EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains WHERE id = 'mine'"), 1);
    for (const auto& id : seedIds) {
        EXPECT_EQ(selectInt(t.db(), "SELECT count(*) FROM domains WHERE id = '" + id[0] + "'"), 0)
            << "seed rows get new ids";
    }
}

TEST(SchemaMigration, FailedSeedIsLoggedAndTheOpeningGoesOn) {
    TestDatabase t;
    // A version-6 file whose check-site table has another form: creating it is skipped, and the
    // seed's inserts fail on the missing columns.
    prepareFile(t, 6, "CREATE TABLE domains (id TEXT NOT NULL PRIMARY KEY);");
    LogCapture log;
    // The part of version 13 makes the table anew and seeds it.
    EXPECT_EQ(domainNames(t.db()), seedNames);
    const auto failures = log.matching(LogLevel::Fine, "DatabaseError");
    EXPECT_EQ(failures.size(), 2u) << log.dump();  // the seeds of the parts for 7 and 8
}
