/*
 * Checks column maps against a table definition and writes them as rows through cached prepared
 * statements. An insert is validated, completed with defaults, bound and run; an upsert first
 * tries an update by id and falls back to that insert. Statements are cached by their SQL text,
 * and the latest insert's statement is remembered on top of that. Column order matters to both
 * caches, because it decides the SQL text and the parameter numbers.
 */
#include "core/repository/database/row_writer.h"

#include <QUuid>
#include <algorithm>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

void validateWrite(const TableDefinition& table, const ColumnMap& columns, bool isInsert) {
    // Failures are gathered rather than thrown one by one, so the caller sees them together.
    std::vector<std::string> failures;
    for (const auto& [name, value] : columns.entries()) {
        const ColumnDefinition* column = table.column(name);
        if (!column) {
            failures.push_back(name + ": no such column");
            continue;
        }
        if (column->converted) {
            continue;
        }
        // A NULL in a nullable column falls to the second test, where get_if finds no text, so it
        // passes. A text exactly at the limit passes too: with a limit of 5, 5 units are accepted
        // and 6 fail.
        if (isNull(value) && !column->nullable) {
            failures.push_back(name + ": must not be NULL");
        } else if (const auto* text = std::get_if<std::string>(&value);
                   text && column->maxLength && utf16Length(*text) > *column->maxLength) {
            failures.push_back(name + ": longer than " + std::to_string(*column->maxLength) +
                               " characters");
        }
    }
    if (isInsert) {
        for (const auto& column : table.columns) {
            // This asks for presence alone; a column given as NULL is judged by the nullable rule
            // above.
            if (column.requiredOnInsert && !columns.contains(column.name)) {
                failures.push_back(column.name + ": required");
            }
        }
    }
    if (failures.empty()) {
        return;
    }
    std::string message = "invalid data for table " + table.name + ":";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        message += (i ? "; " : " ") + failures[i];
    }
    throw ArgumentError(message);
}

namespace {

// SQLite's extended code for a violated PRIMARY KEY constraint.
constexpr int primaryKeyConstraintCode = 1555;

bool isKeyCollision(const DatabaseError& error) {
    return error.isUniqueConstraint() || error.extendedCode() == primaryKeyConstraintCode;
}

}  // namespace

std::string newRowId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

RowWriter::RowWriter(SqliteConnection& connection, const TableDefinition& table,
                     std::int64_t nowMillis)
    : m_connection(connection), m_table(table), m_nowMillis(nowMillis) {}

ColumnMap RowWriter::withInsertDefaults(ColumnMap columns) const {
    for (const auto& column : m_table.columns) {
        if (column.insertDefault == ColumnDefinition::InsertDefault::None) {
            continue;
        }
        // A column present with a NULL value counts as given and gets no default.
        if (columns.contains(column.name)) {
            continue;
        }
        if (column.insertDefault == ColumnDefinition::InsertDefault::RandomUuid) {
            columns.add(column.name, newRowId());
        } else {
            // The time is fixed when the writer is made, so rows defaulted by one writer share the
            // same date.
            columns.add(column.name, m_nowMillis);
        }
    }
    return columns;
}

std::optional<std::int64_t> RowWriter::insert(ColumnMap columns, Conflict conflict) {
    // Validation runs before the defaults are added, so a column marked required must come from
    // the caller even if it has a default.
    validateWrite(m_table, columns, true);
    columns = withInsertDefaults(std::move(columns));
    SqliteStatement& statement = insertStatementFor(columns, conflict);
    const auto& entries = columns.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // SQLite numbers parameters from 1, hence the + 1. The entries belong to the local map,
        // which outlives the run.
        statement.bindView(static_cast<int>(i) + 1, entries[i].value);
    }
    try {
        statement.run();
    } catch (const DatabaseError& error) {
        // Not INSERT OR IGNORE: that would also drop a row that breaks a NOT NULL or CHECK rule,
        // without a word.
        if (conflict == Conflict::Keep && isKeyCollision(error)) {
            return std::nullopt;
        }
        throw;
    }
    statement.reset();
    return m_connection.lastInsertRowid();
}

SqliteStatement& RowWriter::insertStatementFor(const ColumnMap& columns, Conflict conflict) {
    const auto& entries = columns.entries();
    const bool same =
        m_lastInsert.statement && m_lastInsert.conflict == conflict &&
        std::equal(entries.begin(), entries.end(), m_lastInsert.columns.begin(),
                   m_lastInsert.columns.end(),
                   [](const ColumnMap::Entry& e, const std::string& c) { return e.column == c; });
    if (same) {
        return *m_lastInsert.statement;
    }
    std::string sql = conflict == Conflict::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
    sql += quoteIdentifier(m_table.name) + " (";
    std::string placeholders;
    // The statement is cleared before the new one is prepared; if preparing throws, the next call
    // finds no statement and builds again instead of reusing a wrong one.
    m_lastInsert = {conflict, {}, nullptr};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(entries[i].column);
        placeholders += i ? ", ?" : "?";
        m_lastInsert.columns.push_back(entries[i].column);
    }
    sql += ") VALUES (" + placeholders + ")";
    // Fail and Keep build the same SQL, so switching between them rebuilds the text but finds the
    // same prepared statement.
    m_lastInsert.statement = &statementFor(sql);
    return *m_lastInsert.statement;
}

std::int64_t RowWriter::upsert(ColumnMap columns) {
    // Checked as an insert even if the row exists, because which path applies is not known yet; an
    // update through here must also carry the required columns.
    validateWrite(m_table, columns, true);
    const auto* id = columns.find("id");
    if (id && std::holds_alternative<std::string>(*id)) {
        const std::string idText = std::get<std::string>(*id);
        // SQLite counts a matched row as changed even when its values stay the same, so 0 means
        // that no row has this id.
        if (updateById(idText, columns) > 0) {
            // An UPDATE does not set SQLite's last insert rowid, so it is looked up.
            return rowidOf(idText);
        }
    }
    // Under Fail a collision throws instead of giving an empty result, so the dereference holds a
    // value.
    return *insert(std::move(columns), Conflict::Fail);
}

std::int64_t RowWriter::rowidOf(const std::string& id) {
    SqliteStatement& statement =
        statementFor("SELECT rowid FROM " + quoteIdentifier(m_table.name) + " WHERE \"id\" = ?");
    statement.bind(1, id);
    const std::int64_t rowid = statement.step() ? statement.readInt(0) : 0;
    // The value is read before the reset, which ends the row and lets go of the read.
    statement.reset();
    return rowid;
}

// Sets just the given columns and adds no defaults: the update date stays as stored unless the map
// carries one. Gives the number of rows matched.
std::int64_t RowWriter::updateById(const std::string& id, const ColumnMap& columns) {
    validateWrite(m_table, columns, false);
    const auto& entries = columns.entries();
    if (entries.empty()) {
        return 0;
    }
    std::string sql = "UPDATE " + quoteIdentifier(m_table.name) + " SET ";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(entries[i].column) + " = ?";
    }
    sql += " WHERE \"id\" = ?";
    SqliteStatement& statement = statementFor(sql);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        statement.bind(static_cast<int>(i) + 1, entries[i].value);
    }
    // The id follows the column values: with two columns it is parameter 3.
    statement.bind(static_cast<int>(entries.size()) + 1, id);
    statement.run();
    statement.reset();
    return m_connection.changes();
}

SqliteStatement& RowWriter::statementFor(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // A std::map does not move its elements when others are added, so the references handed
        // out and the pointer in m_lastInsert stay valid.
        it = m_statements.emplace(sql, m_connection.prepare(sql)).first;
    }
    return it->second;
}
