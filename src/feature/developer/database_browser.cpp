/*
 * Lists the tables of the database and reads the first rows of one as text. A table name cannot be
 * bound as a parameter, so rows() first checks it against tableNames() and then quotes it into the
 * statement, while the limit is bound.
 */
#include "feature/developer/database_browser.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "core/repository/database.h"
#include "core/repository/database/table_definition.h"

std::vector<std::string> DatabaseBrowser::tableNames() const {
    std::vector<std::string> names;
    // An underscore is a wildcard in LIKE, so it is escaped: "sqlite_sequence" is left out, but a
    // table called "sqlitedata" stays in.
    m_database.select(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name",
        {}, [&names](const SqliteStatement& statement) { names.push_back(statement.readText(0)); });
    return names;
}

DatabaseBrowser::Rows DatabaseBrowser::rows(const std::string& table, std::size_t limit) const {
    const auto names = tableNames();
    if (std::find(names.begin(), names.end(), table) == names.end()) {
        throw ArgumentError("No such table in the database");
    }
    Rows rows;
    m_database.select(
        "SELECT * FROM " + quoteIdentifier(table) + " LIMIT ?", {static_cast<std::int64_t>(limit)},
        [&rows](const SqliteStatement& statement) {
            // Column names are taken while the first row is read, so a table without rows gives no
            // columns either.
            if (rows.columns.empty()) {
                for (int c = 0; c < statement.columnCount(); ++c) {
                    rows.columns.emplace_back(statement.columnName(c));
                }
            }
            std::vector<std::string> values;
            for (int c = 0; c < statement.columnCount(); ++c) {
                // A null and a stored text "NULL" look the same in the result.
                values.push_back(statement.isNull(c) ? std::string("NULL") : statement.readText(c));
            }
            rows.values.push_back(std::move(values));
        });
    return rows;
}
