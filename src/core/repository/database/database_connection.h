#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtGlobal>

#include "core/repository/database/sqlite_connection.h"

// The one connection to the encrypted file, opened at the first statement:
// 1. the file's path is asked for once; a failure there fails this and every later statement;
// 2. the folder is made and the file opened (created when missing);
// 3. set-up: the library must have cipher support, the key must not be blank, the key is handed
//    to the cipher and tried on the file; a failure closes the file again and only this statement
//    fails, the next one tries again (a wrong key is reported, the file is never touched);
// 4. the schema is created or upgraded (SchemaMigrator); a failure fails this and every later
//    statement of the run, and the file keeps its old version.
class DatabaseConnection final {
public:
    using LocateFile = std::function<std::filesystem::path()>;
    // Writes the seed rows on the given connection, inside the migration; must not throw.
    using Seed = std::function<void(SqliteConnection&)>;

    DatabaseConnection(LocateFile locateFile, std::string key, Seed seed);
    ~DatabaseConnection();
    Q_DISABLE_COPY_MOVE(DatabaseConnection)

    // The open connection, opening it first when needed.
    SqliteConnection& get();
    bool isOpen() const { return m_connection != nullptr; }

    // Closes the connection and deletes the file; the next statement starts with a new file.
    // Gives the deleted file's path.
    std::filesystem::path drop();

private:
    const std::filesystem::path& path();
    std::unique_ptr<SqliteConnection> openAndSetUp(const std::filesystem::path& file);

    LocateFile m_locateFile;
    std::string m_key;
    Seed m_seed;
    std::optional<std::filesystem::path> m_path;
    std::exception_ptr m_lastingError;
    std::unique_ptr<SqliteConnection> m_connection;
};
