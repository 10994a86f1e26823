/*
 * Sets up a Database on a file below a temporary or given folder and turns query results into
 * texts or integers that tests can compare. Both constructors work out the file path first, then
 * options() bundles it with the key, the clock and the callbacks. The databases from reopen()
 * share one call counter and one list of kept files with the first, so both add up over all of
 * them.
 */
#include "core/repository/test_database.h"

ColumnMap row(std::initializer_list<std::pair<std::string, SqlValue>> values) {
    ColumnMap map;
    for (const auto& [column, value] : values) {
        addValue(map, column, value);
    }
    return map;
}

// SqlValue is a variant, so the overload of add is picked per alternative. A null has no column
// type of its own and goes in as an empty optional integer.
void addValue(ColumnMap& map, const std::string& column, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) {
                map.add(column, std::optional<std::int64_t>());
            } else {
                map.add(column, v);
            }
        },
        value);
}

// Members are initialised in the order the class declares them: options() reads m_file and
// m_busyTimeout, so m_database has to stay declared after both.
TestDatabase::TestDatabase(std::string key, std::chrono::milliseconds busyTimeout)
    : m_file(std::filesystem::path(m_folder.path().toStdString()) / "support" /
             std::string(Database::fileName)),
      m_busyTimeout(busyTimeout),
      m_database(std::make_unique<Database>(options(std::move(key)))) {}

TestDatabase::TestDatabase(const QString& folder)
    : m_file(std::filesystem::path(folder.toStdString()) / "support" /
             std::string(Database::fileName)),
      m_busyTimeout(Database::defaultBusyTimeout),
      m_database(std::make_unique<Database>(options(std::string(testDatabaseKey)))) {}

// The callbacks hold their own copy of the path and share the counters, but the clock goes in by
// address, so no Database may use it after this object is gone.
Database::Options TestDatabase::options(std::string key) {
    return {.locateFile =
                [file = m_file, calls = m_locateCalls] {
                    ++*calls;
                    return file;
                },
            .key = std::move(key),
            .clock = &clock,
            .onFileReplaced =
                [kept = m_keptFiles](const std::filesystem::path& file) { kept->push_back(file); },
            .busyTimeout = m_busyTimeout};
}

std::unique_ptr<Database> TestDatabase::reopen(std::string key) {
    return std::make_unique<Database>(options(std::move(key)));
}

std::unique_ptr<SqliteConnection> TestDatabase::openRaw(std::string_view key) const {
    auto connection = std::make_unique<SqliteConnection>(m_file);
    connection->key(key);
    return connection;
}

namespace {

// A stored text "NULL" comes out the same as a real NULL.
std::string asText(const SqlValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return "NULL";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else {
                return std::to_string(v);
            }
        },
        value);
}

std::vector<std::string> rowTexts(const SqliteStatement& statement) {
    std::vector<std::string> texts;
    for (int i = 0; i < statement.columnCount(); ++i) {
        texts.push_back(asText(statement.read(i)));
    }
    return texts;
}

}  // namespace

std::vector<std::vector<std::string>> selectAll(SqliteConnection& connection,
                                                std::string_view sql) {
    std::vector<std::vector<std::string>> rows;
    auto statement = connection.prepare(sql);
    while (statement.step()) {
        rows.push_back(rowTexts(statement));
    }
    return rows;
}

// Reads the first row only; -1 means no row, or a stored -1.
std::int64_t selectInt(SqliteConnection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    return statement.step() ? statement.readInt(0) : -1;
}

std::vector<std::vector<std::string>> selectAll(Database& database, std::string_view sql) {
    std::vector<std::vector<std::string>> rows;
    database.select(sql, {}, [&](const SqliteStatement& s) { rows.push_back(rowTexts(s)); });
    return rows;
}

// Each row overwrites the value, so rows 1, 2, 3 give 3 here but 1 from the connection overload.
std::int64_t selectInt(Database& database, std::string_view sql) {
    std::int64_t value = -1;
    database.select(sql, {}, [&](const SqliteStatement& s) { value = s.readInt(0); });
    return value;
}
