#pragma once

#include <functional>

#include "core/repository/database/sqlite_connection.h"
#include "core/repository/database/table_definition.h"

// Brings an opened file to the current schema version: a new file (user_version 0) gets every
// table and the seed rows, an older one runs each upgrade step it has not yet seen. Everything,
// the version write included, is one transaction, so an upgrade that fails or is cut off leaves
// the file at its old version, ready to try again. A file of a newer version is left as it is.
class SchemaMigrator final {
public:
    // `seed` writes the initial rows; it runs inside the transaction and must not throw.
    SchemaMigrator(SqliteConnection& connection, std::function<void()> seed);

    void migrate();

private:
    void create();
    void createIndexes();
    void upgrade(int from);
    void addColumn(const TableDefinition& table, std::string_view column);
    void createTable(const TableDefinition& table);
    void dropTable(const TableDefinition& table);

    SqliteConnection& m_connection;
    std::function<void()> m_seed;
};

// The file's user_version.
int readSchemaVersion(SqliteConnection& connection);
