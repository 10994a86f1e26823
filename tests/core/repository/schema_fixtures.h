#pragma once

#include "core/repository/database/sqlite_connection.h"

// Creates, in an empty file, the tables a file of that schema version had, and sets its version.
// Version 1 stands for the first schema (two tables of a form no later version keeps).
void createSchemaOfVersion(SqliteConnection& connection, int version);
