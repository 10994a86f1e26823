#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <QtGlobal>

#include "base/async/clock.h"
#include "core/repository/database/sqlite_connection.h"

class DatabaseError;
class Logger;

// The one connection to the encrypted file, opened at the first statement (or ahead of it):
// 1. the file's path is asked for once; a failure there fails this and every later statement;
// 2. the folder is made (0700) and the file opened (created when missing, 0600, which its journal
//    takes over);
// 3. set-up: the library must have cipher support, the key must not be blank, the key is handed
//    to the cipher and tried on the file; a failure closes the file again and only this statement
//    fails, the next one tries again;
// 4. the schema is created or upgraded (SchemaMigrator); a failure fails this and every later
//    statement of the run, and the file keeps its old version.
//
// A file that cannot be read (the cipher cannot tell a wrong key from a damaged first page) or
// that reports damage, at opening or at any later statement, is moved aside under a dated name
// beside it, never deleted, and a new file is made and seeded in its place; the owner is told once
// per file. A lock held by another program is waited for up to the busy time-out.
class DatabaseConnection final {
public:
    using LocateFile = std::function<std::filesystem::path()>;
    // Writes the seed rows on the given connection, inside the migration; must not throw.
    using Seed = std::function<void(SqliteConnection&)>;
    // Told the path under which an unreadable file was kept.
    using FileReplaced = std::function<void(const std::filesystem::path& keptFile)>;

    struct Options {
        LocateFile locateFile;
        std::string key;
        Seed seed;
        const Clock* clock = &Clock::system();
        FileReplaced onFileReplaced;
        std::chrono::milliseconds busyTimeout;
    };

    explicit DatabaseConnection(Options options);
    ~DatabaseConnection();
    Q_DISABLE_COPY_MOVE(DatabaseConnection)

    // The open connection, opening it first when needed.
    SqliteConnection& get();

    // Starts steps 1 to 3 on a thread of their own, since deriving the cipher's key from the
    // passphrase takes a good part of a start; the first statement then waits for them, meets
    // their failure as its own, and migrates on its own thread. Does nothing once the connection
    // is open or being opened.
    void openAhead();

    // Opens a further connection to the same file, set up like the first one (key, busy time-out,
    // page cache) but without migration or damage handling; for one batch on a worker thread,
    // where it is called (deriving the key takes a while). Call get() first.
    // When one was opened ahead, the opener hands that one out.
    using OpenFurther = std::function<std::unique_ptr<SqliteConnection>()>;
    OpenFurther furtherConnection();
    // Starts opening a further connection on a thread of its own, for a batch whose rows are still
    // being made; the next furtherConnection() takes it. Does nothing before get() or while one is
    // waiting. A drop or a file moved aside closes it.
    void openFurtherAhead();
    bool isOpen() const { return m_connection != nullptr; }

    // Whether `error` says the file is damaged or cannot be read.
    static bool isDamage(const DatabaseError& error);
    // After a statement failed with `error`: when it tells of damage, moves the file aside and
    // makes a new one; gives whether it did. Must not be called inside a transaction.
    bool replaceIfDamaged(const DatabaseError& error);

    // Closes the connection and deletes the file; the next statement starts with a new file.
    // Gives the deleted file's path.
    std::filesystem::path drop();

private:
    const std::filesystem::path& path();
    std::unique_ptr<SqliteConnection> open(const std::filesystem::path& file);
    static std::unique_ptr<SqliteConnection> openAndSetUp(const std::filesystem::path& file,
                                                          const std::string& key,
                                                          std::chrono::milliseconds busyTimeout);
    static std::unique_ptr<SqliteConnection> openKeyed(const std::filesystem::path& file,
                                                       const std::string& key,
                                                       std::chrono::milliseconds busyTimeout);
    void migrate(SqliteConnection& connection);
    // Closes the connection and moves the file (and its journal) aside; tells the owner.
    void moveAside(const std::filesystem::path& file, const DatabaseError& reason);

    Options m_options;
    const Logger& m_logger;
    std::optional<std::filesystem::path> m_path;
    std::exception_ptr m_lastingError;
    std::unique_ptr<SqliteConnection> m_connection;
    // Steps 1 to 3 under way on their own thread (openAhead), and a further connection
    // (openFurtherAhead); each waited for when it goes.
    std::future<std::unique_ptr<SqliteConnection>> m_ahead;
    std::future<std::unique_ptr<SqliteConnection>> m_furtherAhead;
};
