/*
 * Turns a failed SQLite call into a DatabaseError; without a connection the text comes from the
 * bare code, because sqlite3_errmsg needs a handle.
 */
#include "core/repository/database/sqlite_error.h"

#include <sqlite3.h>

#include <string>

#include "base/errors/errors.h"

void throwSqliteError(sqlite3* db, int code, std::string_view action) {
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw DatabaseError("cannot " + std::string(action) + ": " + message,
                        extended != SQLITE_OK ? extended : code);
}
