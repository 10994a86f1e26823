/*
 * Builds the SQL text that creates, extends and selects from a table out of its description. Names
 * pass through quoteIdentifier, while sqlType and sqlDefault are inserted as they stand and must
 * already be valid SQL. CREATE TABLE and ADD COLUMN share the column text from
 * ColumnDefinition::definition().
 */
#include "core/repository/database/table_definition.h"

std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    // The name a"b becomes "a""b".
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string ColumnDefinition::definition() const {
    std::string text = quoteIdentifier(name) + " " + sqlType + (nullable ? " NULL" : " NOT NULL");
    if (!sqlDefault.empty()) {
        text += " DEFAULT " + sqlDefault;
    }
    // A NOT NULL INTEGER flag named on with default 0 gives "on" INTEGER NOT NULL DEFAULT 0 CHECK
    // ("on" IN (0, 1)).
    if (isFlag) {
        text += " CHECK (" + quoteIdentifier(name) + " IN (0, 1))";
    }
    return text;
}

const ColumnDefinition* TableDefinition::column(std::string_view columnName) const {
    for (const auto& c : columns) {
        if (c.name == columnName) {
            // Points into the columns vector, so adding or removing columns can invalidate it.
            return &c;
        }
    }
    return nullptr;
}

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) {
            text += ", ";
        }
        text += quoteIdentifier(name);
    }
    return text;
}

}  // namespace

std::string TableDefinition::createStatement() const {
    std::string text = "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        text += (i ? ", " : "") + columns[i].definition();
    }
    // The leading comma relies on at least one column before it, and the key on a column named id.
    text += ", PRIMARY KEY (\"id\")";
    for (const auto& key : uniqueKeys) {
        text += ", UNIQUE (" + joinNames(key) + ")";
    }
    text += ");";
    return text;
}

std::string TableDefinition::addColumnStatement(const ColumnDefinition& c) const {
    return "ALTER TABLE " + quoteIdentifier(name) + " ADD COLUMN " + c.definition() + ";";
}

std::string TableDefinition::labelledColumns(std::string_view blank) const {
    std::string text;
    for (const auto& c : columns) {
        if (!text.empty()) {
            text += ", ";
        }
        const std::string value =
            c.name == blank ? "''" : quoteIdentifier(name) + "." + quoteIdentifier(c.name);
        text += value + " AS " + quoteIdentifier(name + "." + c.name);
    }
    return text;
}
