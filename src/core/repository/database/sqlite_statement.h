#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "core/repository/database/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Parameters are bound by position (from 1), never pasted into the SQL
// text. step() runs it up to the next row; the typed reads take a column index (from 0).
// Failures throw DatabaseError with SQLite's extended result code.
class SqliteStatement final {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const SqlValue& value);
    // The same without copying a text: the value must stay unchanged until the statement has
    // run (stepped to its end) or been reset.
    void bindView(int index, const SqlValue& value);
    // Binds the values to the parameters 1, 2, …
    void bindAll(std::span<const SqlValue> values);

    // True while a row is ready, false once the statement has run to its end.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Makes the statement ready to run again; the bindings are cleared.
    void reset();

    int columnCount() const;
    std::string_view columnName(int column) const;
    bool isNull(int column) const;
    std::int64_t readInt(int column) const;
    double readReal(int column) const;
    std::string readText(int column) const;
    std::string_view textView(int column) const;  // valid until the next step or reset
    SqlValue read(int column) const;

private:
    void bind(int index, const SqlValue& value, bool copyText);
    [[noreturn]] void fail(int code, std::string_view action) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
