#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Database;

// A read-only look into the application's database for the developer tools: the names of its
// tables and the first rows of one. It only selects. A table is named by quoting it as an
// identifier, and only a name the database lists is asked for, so no typed text becomes SQL.
class DatabaseBrowser final {
public:
    static constexpr std::size_t defaultRowLimit = 500;

    struct Rows {
        std::vector<std::string> columns;
        // Each value as text, "NULL" for a null.
        std::vector<std::vector<std::string>> values;
    };

    explicit DatabaseBrowser(Database& database) : m_database(database) {}

    // The tables, by name, without SQLite's own.
    std::vector<std::string> tableNames() const;
    // At most `limit` rows of the table, in stored order; ArgumentError for a name that is not
    // one of tableNames().
    Rows rows(const std::string& table, std::size_t limit = defaultRowLimit) const;

private:
    Database& m_database;
};
