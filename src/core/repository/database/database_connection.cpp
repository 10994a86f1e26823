#include "core/repository/database/database_connection.h"

#include <sqlite3.h>

#include "base/errors/errors.h"
#include "core/repository/database/schema_migrator.h"

namespace {

// Big enough that the pages the live queries read stay decrypted in memory between runs
// (negative: in KiB).
constexpr std::string_view pageCachePragma = "PRAGMA cache_size = -65536;";

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

DatabaseConnection::DatabaseConnection(LocateFile locateFile, std::string key, Seed seed)
    : m_locateFile(std::move(locateFile)), m_key(std::move(key)), m_seed(std::move(seed)) {}

DatabaseConnection::~DatabaseConnection() = default;

const std::filesystem::path& DatabaseConnection::path() {
    if (!m_path) {
        m_path = m_locateFile();
    }
    return *m_path;
}

SqliteConnection& DatabaseConnection::get() {
    if (m_connection) {
        return *m_connection;
    }
    if (m_lastingError) {
        std::rethrow_exception(m_lastingError);
    }
    std::filesystem::path file;
    try {
        file = path();
    } catch (...) {
        m_lastingError = std::current_exception();
        throw;
    }
    auto connection = openAndSetUp(file);
    try {
        SchemaMigrator(*connection, [this, &connection] { m_seed(*connection); }).migrate();
    } catch (...) {
        m_lastingError = std::current_exception();
        throw;
    }
    m_connection = std::move(connection);
    return *m_connection;
}

std::unique_ptr<SqliteConnection> DatabaseConnection::openAndSetUp(
    const std::filesystem::path& file) {
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            throw DatabaseError("cannot create the database folder: " + error.message(),
                                SQLITE_CANTOPEN);
        }
    }
    auto connection = std::make_unique<SqliteConnection>(file);
    if (!connection->prepare("PRAGMA cipher_version;").step()) {
        throw StateError("database has no encryption support");
    }
    const std::string key = trimmed(m_key);
    if (key.empty()) {
        throw StateError("Database password must never be empty");
    }
    connection->key(key);
    try {
        // The first read of the file is where a wrong key shows.
        connection->prepare("SELECT count(*) FROM sqlite_master;").run();
    } catch (const DatabaseError& error) {
        throw DatabaseError(
            "cannot open the database with its key (" + std::string(error.what()) + ")",
            error.extendedCode());
    }
    connection->execute(pageCachePragma);
    return connection;
}

std::filesystem::path DatabaseConnection::drop() {
    const std::filesystem::path file = path();
    m_connection.reset();
    std::filesystem::remove(file);
    m_lastingError = nullptr;
    return file;
}
