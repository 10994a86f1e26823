/*
 * Maps column names to positions in a query's result and reads typed values from the row the
 * statement stands on. The constructor builds the name table, and the typed reads go through
 * indexOf() to find their position. Required reads add a NULL check through requiredIndex(), while
 * the optional ones turn NULL into an empty optional. A column the query does not give is an error
 * for both kinds.
 */
#include "core/repository/database/row_reader.h"

#include "base/errors/errors.h"

RowReader::RowReader(const SqliteStatement& statement, std::string table, std::string_view prefix)
    : m_statement(statement), m_table(std::move(table)) {
    for (int i = 0; i < statement.columnCount(); ++i) {
        std::string_view label = statement.columnName(i);
        if (!prefix.empty()) {
            // The size test comes first so that the index below stays inside the label. With
            // prefix "vpn", the label "vpns.ip" is skipped because an "s" stands where the dot
            // must be.
            if (label.size() <= prefix.size() || !label.starts_with(prefix) ||
                label[prefix.size()] != '.') {
                continue;
            }
            label.remove_prefix(prefix.size() + 1);
        }
        // The statement's own index is kept, since skipped labels make it differ from the position
        // in m_columns.
        m_columns.emplace_back(std::string(label), i);
    }
}

int RowReader::indexOf(std::string_view column) const {
    // Records are read field after field in the same order for every row, so the search starts
    // after the column found last and mostly succeeds at once.
    for (std::size_t step = 0; step < m_columns.size(); ++step) {
        // m_next may be one past the end; the modulo wraps it. With three columns and the last one
        // just found, the search starts at 3 % 3 = 0. With no columns the loop body is not
        // entered, so nothing is divided by zero.
        const std::size_t i = (m_next + step) % m_columns.size();
        if (m_columns[i].first == column) {
            // This changes state inside a const read, so one reader must not be used from two
            // threads at once.
            m_next = i + 1;
            return m_columns[i].second;
        }
    }
    throw StateError("the query gives no column " + m_table + "." + std::string(column));
}

int RowReader::requiredIndex(std::string_view column) const {
    const int index = indexOf(column);
    if (m_statement.isNull(index)) {
        throw TypeError(m_table + "." + std::string(column) + " is NULL in a NOT NULL column");
    }
    return index;
}

std::string_view RowReader::requiredText(std::string_view column) const {
    return m_statement.textView(requiredIndex(column));
}

bool RowReader::isNull(std::string_view column) const {
    return m_statement.isNull(indexOf(column));
}

std::string RowReader::text(std::string_view column) const {
    return std::string(requiredText(column));
}

std::optional<std::string> RowReader::optionalText(std::string_view column) const {
    // A missing column still throws here; just a NULL value gives an empty result.
    const int index = indexOf(column);
    if (m_statement.isNull(index)) {
        return std::nullopt;
    }
    return m_statement.readText(index);
}

std::int64_t RowReader::integer(std::string_view column) const {
    return m_statement.readInt(requiredIndex(column));
}

double RowReader::real(std::string_view column) const {
    return m_statement.readReal(requiredIndex(column));
}

std::optional<double> RowReader::optionalReal(std::string_view column) const {
    const int index = indexOf(column);
    if (m_statement.isNull(index)) {
        return std::nullopt;
    }
    return m_statement.readReal(index);
}

bool RowReader::flag(std::string_view column) const {
    // NULL is not false: integer() throws on it.
    return integer(column) != 0;
}

DateTime RowReader::seconds(std::string_view column) const {
    return DateTime::fromSecondsSinceEpoch(integer(column));
}

DateTime RowReader::milliseconds(std::string_view column) const {
    return DateTime::fromMillisecondsSinceEpoch(integer(column));
}

std::optional<DateTime> RowReader::optionalMilliseconds(std::string_view column) const {
    const int index = indexOf(column);
    if (m_statement.isNull(index)) {
        return std::nullopt;
    }
    return DateTime::fromMillisecondsSinceEpoch(m_statement.readInt(index));
}
