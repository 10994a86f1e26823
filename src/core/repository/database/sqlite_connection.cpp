/*
 * Owns one SQLite handle from open to close and turns failed opens, keying and direct statements
 * into exceptions. Statements prepared here work on the same handle, and the change count and last
 * rowid describe its latest write, so they must be read before another write runs.
 */
#include "core/repository/database/sqlite_connection.h"

#include <sqlite3.h>

#include <string>

#include "core/repository/database/sqlite_error.h"

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    const int code =
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        // A failed open still allocates a handle, which carries the message.
        try {
            throwSqliteError(m_db, code, "open the database file");
        } catch (...) {
            // The destructor does not run when a constructor throws, so the handle is closed here,
            // after its message was used.
            sqlite3_close_v2(m_db);
            throw;
        }
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteConnection::~SqliteConnection() {
    // With statements still open, close_v2 delays the real close until they are finalized.
    sqlite3_close_v2(m_db);
}

// Must be called before the first access to the file's contents.
void SqliteConnection::key(std::string_view passphrase) {
    const int code = sqlite3_key(m_db, passphrase.data(), static_cast<int>(passphrase.size()));
    if (code != SQLITE_OK) {
        throwSqliteError(m_db, code, "set the database key");
    }
}

void SqliteConnection::setBusyTimeout(std::chrono::milliseconds timeout) {
    sqlite3_busy_timeout(m_db, static_cast<int>(timeout.count()));
}

void SqliteConnection::execute(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise. It runs several
    // statements separated by semicolons and stops at the first failure.
    const std::string text(sql);
    const int code = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        throwSqliteError(m_db, code, "run a statement");
    }
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
    return SqliteStatement(m_db, sql);
}

std::int64_t SqliteConnection::changes() const {
    return sqlite3_changes(m_db);
}

std::int64_t SqliteConnection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(m_db);
}
