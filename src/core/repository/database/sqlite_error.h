#pragma once

#include <string_view>

struct sqlite3;

// Throws DatabaseError for a failed call on `db`: "cannot <action>: <SQLite's message>", with the
// connection's extended result code (or `code` when the connection has none to give).
[[noreturn]] void throwSqliteError(sqlite3* db, int code, std::string_view action);
