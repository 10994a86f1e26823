#pragma once

#include <QtGlobal>

#include "core/repository/database/sqlite_connection.h"

// One transaction level on a connection: the outermost level is the transaction itself, inner
// levels can be undone alone. Rolled back when left without release(), so an exception undoes it.
class Savepoint final {
public:
    explicit Savepoint(SqliteConnection& connection);
    ~Savepoint();
    Q_DISABLE_COPY_MOVE(Savepoint)

    // Keeps the level's changes; the outermost level commits them.
    void release();

private:
    SqliteConnection& m_connection;
    bool m_open = true;
};
