/*
 * Reduces dates to integers for the shared add overloads and looks columns up by a linear scan.
 * Should a name occur twice, the first entry is the one found.
 */
#include "core/model/column_map.h"

ColumnMap& ColumnMap::addSeconds(std::string_view column, const DateTime& date) {
    return add(column, date.secondsSinceEpoch());
}

ColumnMap& ColumnMap::addMilliseconds(std::string_view column, const std::optional<DateTime>& date,
                                      WhenAbsent whenAbsent) {
    return add(column, date ? std::optional(date->millisecondsSinceEpoch()) : std::nullopt,
               whenAbsent);
}

const ColumnMap::Value* ColumnMap::find(std::string_view column) const {
    for (const Entry& entry : m_entries) {
        if (entry.column == column) {
            // Points into the vector, so a later add may invalidate it.
            return &entry.value;
        }
    }
    return nullptr;
}
