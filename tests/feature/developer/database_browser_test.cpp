/*
 * Checks the browser that lists a database's tables and reads their first rows as text. The list
 * also acts as the gate: a name is accepted for reading when it is one of the listed tables.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/repository/test_database.h"
#include "feature/developer/database_browser.h"

namespace {

TEST(DatabaseBrowserTest, ListsTheTablesAndReadsTheirFirstRows) {
    TestDatabase t;
    for (int i = 0; i < 5; ++i) {
        // The first row gets a NULL speed and the others their index, so row 2 holds 2.0.
        t->execute("INSERT INTO vpn_statuses (id, your_speed, update_date) VALUES (?, ?, 1)",
                   {"s" + std::to_string(i), i == 0 ? SqlValue() : SqlValue(double(i))},
                   {"vpn_statuses"});
    }
    DatabaseBrowser browser(t.db());
    const auto names = browser.tableNames();
    EXPECT_EQ(names,
              (std::vector<std::string>{"domains", "geo_dats", "routing_rules", "subscriptions",
                                        "vpn_statuses", "vpn_test_speeds", "vpns"}));

    const auto rows = browser.rows("vpn_statuses", 3);
    ASSERT_EQ(rows.values.size(), 3u);
    // Columns are found by name, so the test does not depend on their order in the table.
    const auto id =
        std::find(rows.columns.begin(), rows.columns.end(), "id") - rows.columns.begin();
    const auto speed =
        std::find(rows.columns.begin(), rows.columns.end(), "your_speed") - rows.columns.begin();
    EXPECT_EQ(rows.values[0][id], "s0");
    EXPECT_EQ(rows.values[0][speed], "NULL");
    EXPECT_EQ(rows.values[2][speed], "2.0");
}

TEST(DatabaseBrowserTest, ANameOutsideTheListIsRefusedNotRun) {
    TestDatabase t;
    DatabaseBrowser browser(t.db());
    // sqlite_master exists in SQLite, so its refusal has to come from the list and not from a
    // failing query.
    for (const char* name :
         {"sqlite_master", "nothing", "vpns\"; DROP TABLE vpns; --", "vpns WHERE 1=1"}) {
        EXPECT_THROW(browser.rows(name), ArgumentError) << name;
    }
    // All seven tables are still there, so the DROP inside the name never ran.
    EXPECT_EQ(browser.tableNames().size(), 7u);
}

}  // namespace
