/*
 * Wraps one sqlite3_stmt from preparation to finalization. A caller binds values, steps to a row,
 * reads its columns and steps again; reset() rewinds the statement for another round. The public
 * binds share one private overload that decides whether SQLite copies a text. Prepare and bind
 * failures go through throwSqliteError, while step() builds its own error because it has to reset
 * the statement before throwing.
 */
#include "core/repository/database/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

#include "base/errors/errors.h"
#include "core/repository/database/sqlite_error.h"

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db) {
    // The length is passed because a string_view need not end in a NUL.
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the handle is released here;
        // finalizing null does nothing.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throwSqliteError(db, code, "prepare a statement");
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

// The source is left with null handles, so its destructor has nothing to finalize.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-move would finalize the statement and then keep the dead handle.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void SqliteStatement::bind(int index, const SqlValue& value) {
    bind(index, value, true);
}

void SqliteStatement::bindView(int index, const SqlValue& value) {
    bind(index, value, false);
}

void SqliteStatement::bind(int index, const SqlValue& value, bool copyText) {
    const int code = std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return sqlite3_bind_null(m_statement, index);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return sqlite3_bind_int64(m_statement, index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                return sqlite3_bind_double(m_statement, index, v);
            } else {
                // SQLITE_TRANSIENT makes SQLite take its own copy during the call; SQLITE_STATIC
                // keeps only the pointer, hence the lifetime rule of bindView().
                return sqlite3_bind_text64(m_statement, index, v.data(), v.size(),
                                           copyText ? SQLITE_TRANSIENT : SQLITE_STATIC,
                                           SQLITE_UTF8);
            }
        },
        value);
    if (code != SQLITE_OK) {
        fail(code, "bind a parameter");
    }
}

void SqliteStatement::bindAll(std::span<const SqlValue> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite counts parameters from 1, so values[0] goes to parameter 1.
        bind(static_cast<int>(i) + 1, values[i]);
    }
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Leave the statement usable (and the error state read) before reporting.
    const int extended = sqlite3_extended_errcode(m_db);
    const std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_statement);
    throw DatabaseError("cannot run a statement: " + message, extended);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bindings. Clearing them makes a parameter that is not bound again
    // NULL instead of last round's value.
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

std::string_view SqliteStatement::columnName(int column) const {
    const char* name = sqlite3_column_name(m_statement, column);
    return name ? std::string_view(name) : std::string_view();
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::readInt(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::readReal(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string_view SqliteStatement::textView(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text) {
        return {};
    }
    // The byte count is asked for after sqlite3_column_text, so it is the length of the UTF-8 form
    // just produced. Using it also keeps text after an embedded NUL.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
}

std::string SqliteStatement::readText(int column) const {
    return std::string(textView(column));
}

SqlValue SqliteStatement::read(int column) const {
    // The storage class is looked at before any typed read, since a read may convert the value. A
    // blob has no case of its own and comes back as text.
    switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return nullptr;
        case SQLITE_INTEGER:
            return readInt(column);
        case SQLITE_FLOAT:
            return readReal(column);
        default:
            return readText(column);
    }
}

void SqliteStatement::fail(int code, std::string_view action) const {
    throwSqliteError(m_db, code, action);
}
