#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "core/repository/database.h"
#include "core/repository/database/record_rows.h"

// The writes and the watch by id that every table's data-access object has, for the table its
// record is stored in (StoredRecord<Record>), and the helpers the objects build their queries with.
template <class Record>
class BaseSyncDao {
public:
    explicit BaseSyncDao(Database& database) : m_database(database) {}
    virtual ~BaseSyncDao() = default;
    BaseSyncDao(const BaseSyncDao&) = delete;
    BaseSyncDao& operator=(const BaseSyncDao&) = delete;

    // Inserts the row, or, when a row with its id exists, updates that row with the columns the
    // record carries. A collision on another unique key fails with the unique-constraint error.
    // Gives the row's rowid.
    std::int64_t upsert(const Record& row) { return upsert(row.toColumns()); }
    // The same for a partial row: only the given columns.
    std::int64_t upsert(ColumnMap row) { return m_database.upsert(table(), std::move(row)); }

    // One transaction; every row with INSERT OR REPLACE, so a row that collides with a stored one
    // on any key replaces it.
    void insertAll(const std::vector<Record>& rows) {
        m_database.insertAll(table(), rows.size(),
                             [&rows](std::size_t i) { return rows[i].toColumns(); });
    }
    // One transaction; each row inserted unless it collides with a stored one on a key, which
    // then stays as it was (Database::insertAllNew). Gives the indexes of the rows left out.
    std::vector<std::size_t> insertAllNew(const std::vector<Record>& rows) {
        return m_database.insertAllNew(table(), rows.size(),
                                       [&rows](std::size_t i) { return rows[i].toColumns(); });
    }
    // The same for one row: whether it was inserted.
    bool insertNew(const Record& row) {
        return m_database.insertAllNew(table(), 1, [&row](std::size_t) { return row.toColumns(); })
            .empty();
    }
    // One transaction of upserts: all rows or, when one fails, none.
    void upsertAll(const std::vector<Record>& rows) {
        m_database.upsertAll(table(), rows.size(),
                             [&rows](std::size_t i) { return rows[i].toColumns(); });
    }

    // Exactly one row: a result without the row is an error event.
    LiveQuery<Record> watch(std::string id) {
        return watchOne("SELECT * FROM " + quotedTable() + " WHERE \"id\" = ?", {std::move(id)})
            .map([name = table().name](std::optional<Record> row) {
                if (!row) {
                    throw StateError("no row of " + name + " has the id");
                }
                return std::move(*row);
            });
    }

    // Gives the number of rows deleted.
    std::int64_t hardDelete(const std::string& id) {
        return m_database.execute("DELETE FROM " + quotedTable() + " WHERE \"id\" = ?", {id},
                                  {table().name});
    }

protected:
    static const TableDefinition& table() { return StoredRecord<Record>::table(); }
    static std::string quotedTable() { return quoteIdentifier(table().name); }
    Database& database() const { return m_database; }

    // The records of a query over this table alone (its columns under their own names).
    std::vector<Record> selectRecords(const std::string& sql,
                                      const std::vector<SqlValue>& parameters) const {
        std::vector<Record> records;
        std::optional<RowReader> reader;
        m_database.select(sql, parameters, [&](const SqliteStatement& statement) {
            if (!reader) {
                reader.emplace(statement, table().name);
            }
            records.push_back(StoredRecord<Record>::read(*reader));
        });
        return records;
    }

    // None or one record; more than one row is an error.
    std::optional<Record> selectOne(const std::string& sql,
                                    const std::vector<SqlValue>& parameters) const {
        auto records = selectRecords(sql, parameters);
        if (records.size() > 1) {
            throw StateError("more than one row of " + table().name + " where one was expected");
        }
        return records.empty() ? std::nullopt : std::optional<Record>(std::move(records.front()));
    }

    LiveQuery<std::vector<Record>> watchList(std::string sql, std::vector<SqlValue> parameters) {
        return m_database.liveQuery<std::vector<Record>>(
            {table().name}, [this, sql = std::move(sql), parameters = std::move(parameters)] {
                return selectRecords(sql, parameters);
            });
    }

    LiveQuery<std::optional<Record>> watchOne(std::string sql, std::vector<SqlValue> parameters) {
        return m_database.liveQuery<std::optional<Record>>(
            {table().name}, [this, sql = std::move(sql), parameters = std::move(parameters)] {
                return selectOne(sql, parameters);
            });
    }

private:
    Database& m_database;
};
