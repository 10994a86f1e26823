#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QtGlobal>

#include "core/model/column_map.h"
#include "core/repository/database/sqlite_connection.h"
#include "core/repository/database/table_definition.h"

// Checks a write against the table's rules before any statement is built: every column must be a
// column of the table; a NULL in a NOT NULL column and a text over the column's limit (counted in
// UTF-16 units) fail; an insert must carry every required column. Columns written through a
// converter are not checked. Throws one ArgumentError naming every failed column.
void validateWrite(const TableDefinition& table, const ColumnMap& columns, bool isInsert);

// Writes rows of one table with prepared statements, one per distinct set of columns, kept for
// the writer's life (a batch). Inserts add the application's defaults (a new UUID for "id", the
// given time for "update_date") to rows that leave those columns out.
class RowWriter final {
public:
    // What an insert does when the row collides with a stored one on a key (the primary key or a
    // unique key): fail with the unique-constraint error, replace the stored row, or leave the
    // new row out and the stored one as it was.
    enum class Conflict { Fail, Replace, Keep };

    RowWriter(SqliteConnection& connection, const TableDefinition& table, std::int64_t nowMillis);
    Q_DISABLE_COPY_MOVE(RowWriter)

    // Gives the new row's rowid; none when Keep left the row out.
    std::optional<std::int64_t> insert(ColumnMap columns, Conflict conflict);
    // Updates the row of the map's id with the given columns when there is one, else inserts
    // the row; a collision on another unique key fails. Gives the row's rowid.
    std::int64_t upsert(ColumnMap columns);

    // The insert of a row without id or update date, completed with the defaults.
    ColumnMap withInsertDefaults(ColumnMap columns) const;

private:
    std::int64_t updateById(const std::string& id, const ColumnMap& columns);
    std::int64_t rowidOf(const std::string& id);
    SqliteStatement& statementFor(const std::string& sql);
    SqliteStatement& insertStatementFor(const ColumnMap& columns, Conflict conflict);

    SqliteConnection& m_connection;
    const TableDefinition& m_table;
    std::int64_t m_nowMillis;
    std::map<std::string, SqliteStatement> m_statements;
    // The rows of a batch mostly carry the same columns: the previous insert's statement is taken
    // again without building its SQL.
    struct LastInsert {
        Conflict conflict;
        std::vector<std::string> columns;
        SqliteStatement* statement = nullptr;
    };
    LastInsert m_lastInsert;
};

// A new random UUID (version 4) in its 36-character lower-case text form.
std::string newRowId();
