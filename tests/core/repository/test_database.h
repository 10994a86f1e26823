#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QTemporaryDir>

#include "core/repository/database.h"
#include "core/repository/database/sqlite_connection.h"
#include "support/test_clock.h"

inline constexpr std::string_view testDatabaseKey = "V2hhdCBhIHRlc3Qga2V5IHRoaXMgaXMgKysvLw";

// Column values of one row, written as {{"ip", "1.1.1.1"}, {"port", std::int64_t{443}}}.
ColumnMap row(std::initializer_list<std::pair<std::string, SqlValue>> values);
void addValue(ColumnMap& map, const std::string& column, const SqlValue& value);

// A Database over "skarnelio.sqlite" in a fresh temporary folder, with a test clock.
class TestDatabase final {
public:
    explicit TestDatabase(std::string key = std::string(testDatabaseKey),
                          std::chrono::milliseconds busyTimeout = Database::defaultBusyTimeout);
    // The same in the given folder (a disk that fills up, say) instead of a temporary one.
    explicit TestDatabase(const QString& folder);

    Database& db() { return *m_database; }
    Database* operator->() { return m_database.get(); }
    const std::filesystem::path& file() const { return m_file; }
    // How often the database asked where its file lies.
    int locateCalls() const { return *m_locateCalls; }
    // The paths under which unreadable files were kept aside, in order.
    const std::vector<std::filesystem::path>& keptFiles() const { return *m_keptFiles; }

    // A second Database over the same file, as the next run of the application would open it.
    std::unique_ptr<Database> reopen(std::string key = std::string(testDatabaseKey));
    // A plain keyed connection to the file, for looking at what was stored.
    std::unique_ptr<SqliteConnection> openRaw(std::string_view key = testDatabaseKey) const;

    TestClock clock;

private:
    Database::Options options(std::string key);

    QTemporaryDir m_folder;
    std::filesystem::path m_file;
    std::shared_ptr<int> m_locateCalls = std::make_shared<int>(0);
    std::shared_ptr<std::vector<std::filesystem::path>> m_keptFiles =
        std::make_shared<std::vector<std::filesystem::path>>();
    std::chrono::milliseconds m_busyTimeout;
    std::unique_ptr<Database> m_database;
};

// Every row of a query as texts ("NULL" for NULL), for comparing whole tables.
std::vector<std::vector<std::string>> selectAll(SqliteConnection& connection, std::string_view sql);
std::int64_t selectInt(SqliteConnection& connection, std::string_view sql);
std::vector<std::vector<std::string>> selectAll(Database& database, std::string_view sql);
std::int64_t selectInt(Database& database, std::string_view sql);
