#include "core/repository/database/row_writer.h"

#include <QUuid>
#include <algorithm>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

void validateWrite(const TableDefinition& table, const ColumnValues& columns, bool isInsert) {
    std::vector<std::string> failures;
    for (const auto& [name, value] : columns) {
        const ColumnDefinition* column = table.column(name);
        if (!column) {
            failures.push_back(name + ": no such column");
            continue;
        }
        if (column->converted) {
            continue;
        }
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
            const bool present = std::any_of(columns.begin(), columns.end(),
                                             [&](const auto& c) { return c.first == column.name; });
            if (column.requiredOnInsert && !present) {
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

std::string newRowId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

RowWriter::RowWriter(SqliteConnection& connection, const TableDefinition& table,
                     std::int64_t nowMillis)
    : m_connection(connection), m_table(table), m_nowMillis(nowMillis) {}

ColumnValues RowWriter::withInsertDefaults(ColumnValues columns) const {
    for (const auto& column : m_table.columns) {
        if (column.insertDefault == ColumnDefinition::InsertDefault::None) {
            continue;
        }
        const bool present = std::any_of(columns.begin(), columns.end(),
                                         [&](const auto& c) { return c.first == column.name; });
        if (present) {
            continue;
        }
        if (column.insertDefault == ColumnDefinition::InsertDefault::RandomUuid) {
            columns.emplace_back(column.name, newRowId());
        } else {
            columns.emplace_back(column.name, m_nowMillis);
        }
    }
    return columns;
}

std::int64_t RowWriter::insert(ColumnValues columns, Conflict conflict) {
    validateWrite(m_table, columns, true);
    columns = withInsertDefaults(std::move(columns));
    std::string sql = conflict == Conflict::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
    sql += quoteIdentifier(m_table.name) + " (";
    std::string placeholders;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(columns[i].first);
        placeholders += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + placeholders + ")";
    SqliteStatement& statement = statementFor(sql);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        statement.bind(static_cast<int>(i) + 1, columns[i].second);
    }
    statement.run();
    statement.reset();
    return m_connection.lastInsertRowid();
}

std::int64_t RowWriter::upsert(ColumnValues columns) {
    validateWrite(m_table, columns, true);
    const auto id =
        std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.first == "id"; });
    if (id != columns.end() && std::holds_alternative<std::string>(id->second)) {
        const std::string idText = std::get<std::string>(id->second);
        if (updateById(idText, columns) > 0) {
            return rowidOf(idText);
        }
    }
    return insert(std::move(columns), Conflict::Fail);
}

std::int64_t RowWriter::rowidOf(const std::string& id) {
    SqliteStatement& statement =
        statementFor("SELECT rowid FROM " + quoteIdentifier(m_table.name) + " WHERE \"id\" = ?");
    statement.bind(1, id);
    const std::int64_t rowid = statement.step() ? statement.readInt(0) : 0;
    statement.reset();
    return rowid;
}

std::int64_t RowWriter::updateById(const std::string& id, const ColumnValues& columns) {
    validateWrite(m_table, columns, false);
    if (columns.empty()) {
        return 0;
    }
    std::string sql = "UPDATE " + quoteIdentifier(m_table.name) + " SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(columns[i].first) + " = ?";
    }
    sql += " WHERE \"id\" = ?";
    SqliteStatement& statement = statementFor(sql);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        statement.bind(static_cast<int>(i) + 1, columns[i].second);
    }
    statement.bind(static_cast<int>(columns.size()) + 1, id);
    statement.run();
    statement.reset();
    return m_connection.changes();
}

SqliteStatement& RowWriter::statementFor(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        it = m_statements.emplace(sql, m_connection.prepare(sql)).first;
    }
    return it->second;
}
