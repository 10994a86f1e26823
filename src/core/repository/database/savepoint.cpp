#include "core/repository/database/savepoint.h"

// Levels are strictly nested, and SQLite acts on the innermost savepoint of a name, so one name
// serves every level.
Savepoint::Savepoint(SqliteConnection& connection) : m_connection(connection) {
    m_connection.execute("SAVEPOINT level");
}

Savepoint::~Savepoint() {
    if (!m_open) {
        return;
    }
    try {
        m_connection.execute("ROLLBACK TO level; RELEASE level");
    } catch (...) {
        // SQLite may have rolled the whole transaction back already (a full disk, say); then
        // there is nothing left to undo.
    }
}

void Savepoint::release() {
    m_connection.execute("RELEASE level");
    m_open = false;
}
