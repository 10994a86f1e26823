/*
 * Turns an index description into SQL, quoting the names but pasting keys and condition unchanged.
 */
#include "core/repository/database/index_definition.h"

#include "core/repository/database/table_definition.h"

std::string IndexDefinition::createStatement() const {
    return "CREATE INDEX IF NOT EXISTS " + quoteIdentifier(name) + " ON " + quoteIdentifier(table) +
           " (" + keys + ")" + (where.empty() ? "" : " WHERE " + where) + ";";
}
