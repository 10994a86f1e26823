#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <QtGlobal>

#include "core/repository/database/sqlite_statement.h"

struct sqlite3;

// One open SQLCipher connection, closed when the object goes. Failures throw DatabaseError with
// SQLite's extended result code.
class SqliteConnection final {
public:
    // Opens the file for reading and writing, creating it when missing.
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection();
    Q_DISABLE_COPY_MOVE(SqliteConnection)

    // Hands the passphrase to the cipher. The key never becomes part of an SQL text, so no quote
    // in it can change a statement.
    void key(std::string_view passphrase);
    // How long a statement waits for a lock that another connection holds before it fails with
    // SQLITE_BUSY.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Runs SQL without parameters; the text may hold several statements.
    void execute(std::string_view sql);
    SqliteStatement prepare(std::string_view sql);

    // Rows changed by the latest INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    std::int64_t lastInsertRowid() const;

private:
    sqlite3* m_db = nullptr;
};
