#include "core/repository/database/database_connection.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

#include <QDateTime>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/repository/database/schema_migrator.h"
#include "core/utils/private_files.h"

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

int primaryCode(const DatabaseError& error) {
    return error.extendedCode() & 0xff;
}

// "skarnelio.sqlite" is kept as "skarnelio.unreadable-20261216-005230.sqlite" (with "-2", "-3"
// when that name is taken), so that it sorts beside the original and still opens as a database.
std::filesystem::path keptName(const std::filesystem::path& file, const Clock& clock) {
    const QString date = QDateTime::fromMSecsSinceEpoch(clock.nowMilliseconds(), Qt::UTC)
                             .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const std::string stem = file.stem().string() + ".unreadable-" + toStdString(date);
    std::filesystem::path kept = file;
    kept.replace_filename(stem + file.extension().string());
    for (int n = 2; std::filesystem::exists(kept); ++n) {
        kept.replace_filename(stem + "-" + std::to_string(n) + file.extension().string());
    }
    return kept;
}

std::filesystem::path withSuffix(std::filesystem::path file, std::string_view suffix) {
    file += suffix;
    return file;
}

}  // namespace

DatabaseConnection::DatabaseConnection(Options options)
    : m_options(std::move(options)), m_logger(Logger::get("Database")) {}

DatabaseConnection::~DatabaseConnection() = default;

const std::filesystem::path& DatabaseConnection::path() {
    if (!m_path) {
        m_path = m_options.locateFile();
    }
    return *m_path;
}

bool DatabaseConnection::isDamage(const DatabaseError& error) {
    return primaryCode(error) == SQLITE_CORRUPT || primaryCode(error) == SQLITE_NOTADB;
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
    try {
        m_connection = open(file);
    } catch (const DatabaseError& error) {
        if (!isDamage(error)) {
            throw;
        }
        moveAside(file, error);
        m_connection = open(file);
    }
    return *m_connection;
}

void DatabaseConnection::openAhead() {
    if (m_connection || m_ahead.valid() || m_lastingError) {
        return;
    }
    std::filesystem::path file;
    try {
        file = path();
    } catch (...) {
        // Left to the first statement, which fails with it.
        return;
    }
    m_ahead = std::async(std::launch::async,
                         [file, key = m_options.key, busyTimeout = m_options.busyTimeout] {
                             return openAndSetUp(file, key, busyTimeout);
                         });
}

std::unique_ptr<SqliteConnection> DatabaseConnection::open(const std::filesystem::path& file) {
    // The file opened ahead is this one: its path is asked for once per run.
    auto connection = m_ahead.valid() ? std::exchange(m_ahead, {}).get()
                                      : openAndSetUp(file, m_options.key, m_options.busyTimeout);
    try {
        SchemaMigrator(*connection, [this, &connection] { m_options.seed(*connection); }).migrate();
    } catch (const DatabaseError& error) {
        // Damage is not lasting (the caller moves the file aside and starts again), nor is a lock
        // that another program holds.
        if (!isDamage(error) && primaryCode(error) != SQLITE_BUSY) {
            m_lastingError = std::current_exception();
        }
        throw;
    } catch (...) {
        m_lastingError = std::current_exception();
        throw;
    }
    return connection;
}

std::unique_ptr<SqliteConnection> DatabaseConnection::openAndSetUp(
    const std::filesystem::path& file, const std::string& key,
    std::chrono::milliseconds busyTimeout) {
    try {
        if (file.has_parent_path()) {
            PrivateFiles::makeFolder(toQString(file.parent_path().string()));
        }
        PrivateFiles::makeFile(toQString(file.string()));
    } catch (const StateError& error) {
        throw DatabaseError(error.what(), SQLITE_CANTOPEN);
    }
    return openKeyed(file, key, busyTimeout);
}

std::unique_ptr<SqliteConnection> DatabaseConnection::openKeyed(
    const std::filesystem::path& file, const std::string& passphrase,
    std::chrono::milliseconds busyTimeout) {
    auto connection = std::make_unique<SqliteConnection>(file);
    connection->setBusyTimeout(busyTimeout);
    if (!connection->prepare("PRAGMA cipher_version;").step()) {
        throw StateError("database has no encryption support");
    }
    const std::string key = trimmed(passphrase);
    if (key.empty()) {
        throw StateError("Database password must never be empty");
    }
    connection->key(key);
    try {
        // The first read of the file is where a wrong key or a damaged first page shows; the
        // cipher cannot tell them apart.
        connection->prepare("SELECT count(*) FROM sqlite_master;").run();
    } catch (const DatabaseError& error) {
        if (primaryCode(error) == SQLITE_BUSY) {
            throw DatabaseError("the database file is locked by another program (" +
                                    std::string(error.what()) + ")",
                                error.extendedCode());
        }
        throw DatabaseError("the database file cannot be read (" + std::string(error.what()) + ")",
                            error.extendedCode());
    }
    connection->execute(pageCachePragma);
    return connection;
}

DatabaseConnection::OpenFurther DatabaseConnection::furtherConnection() {
    if (m_furtherAhead.valid()) {
        auto ahead = std::make_shared<std::future<std::unique_ptr<SqliteConnection>>>(
            std::exchange(m_furtherAhead, {}));
        return [ahead] { return ahead->get(); };
    }
    return [file = path(), key = m_options.key, busyTimeout = m_options.busyTimeout] {
        return openKeyed(file, key, busyTimeout);
    };
}

void DatabaseConnection::openFurtherAhead() {
    if (!m_connection || m_furtherAhead.valid()) {
        return;
    }
    m_furtherAhead =
        std::async(std::launch::async, [open = furtherConnection()] { return open(); });
}

bool DatabaseConnection::replaceIfDamaged(const DatabaseError& error) {
    if (!m_connection || !isDamage(error)) {
        return false;
    }
    moveAside(path(), error);
    try {
        m_connection = open(path());
    } catch (const std::exception&) {
        // The next statement meets the same failure and reports it.
    }
    return true;
}

void DatabaseConnection::moveAside(const std::filesystem::path& file, const DatabaseError& reason) {
    m_furtherAhead = {};
    m_connection.reset();
    const std::filesystem::path kept = keptName(file, *m_options.clock);
    std::error_code failure;
    std::filesystem::rename(file, kept, failure);
    // A journal left beside the file belongs to it: it goes along, or it would be played into the
    // new file.
    const auto journal = withSuffix(file, "-journal");
    if (!failure && std::filesystem::exists(journal)) {
        std::filesystem::rename(journal, withSuffix(kept, "-journal"), failure);
    }
    if (failure) {
        throw DatabaseError(
            std::string(reason.what()) + "; the file cannot be moved aside: " + failure.message(),
            reason.extendedCode());
    }
    m_logger.warning("The database file was kept as " + kept.filename().string() +
                     " and a new one was made: " + reason.what());
    if (m_options.onFileReplaced) {
        m_options.onFileReplaced(kept);
    }
}

std::filesystem::path DatabaseConnection::drop() {
    const std::filesystem::path file = path();
    // A connection still being opened ahead is waited for and closed with the file it opened.
    m_ahead = {};
    m_furtherAhead = {};
    m_connection.reset();
    std::filesystem::remove(file);
    m_lastingError = nullptr;
    return file;
}
