#pragma once

// A record's columns for the database: column names with values, in the record's field order.
// A column that is not in the map keeps its stored value on update and takes the table's default
// on insert; that is why records leave out an absent id or update date (WhenAbsent::leaveOut)
// instead of writing NULL.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/model/date_time.h"

class ColumnMap final {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
    struct Entry {
        std::string column;
        Value value;
        bool operator==(const Entry&) const = default;
    };
    enum class WhenAbsent { writeNull, leaveOut };

    // Truth values are stored as 1 and 0.
    template <class T>
    ColumnMap& add(std::string_view column, const T& value) {
        m_entries.push_back({std::string(column), toValue(value)});
        return *this;
    }
    template <class T>
    ColumnMap& add(std::string_view column, const std::optional<T>& value,
                   WhenAbsent whenAbsent = WhenAbsent::writeNull) {
        if (value) {
            return add(column, *value);
        }
        if (whenAbsent == WhenAbsent::writeNull) {
            m_entries.push_back({std::string(column), nullptr});
        }
        return *this;
    }
    // Dates: create dates go in whole seconds, the other dates in milliseconds since the epoch.
    ColumnMap& addSeconds(std::string_view column, const DateTime& date);
    ColumnMap& addMilliseconds(std::string_view column, const std::optional<DateTime>& date,
                               WhenAbsent whenAbsent = WhenAbsent::writeNull);

    const std::vector<Entry>& entries() const { return m_entries; }
    // The value of a column, or nothing when the column is left out.
    const Value* find(std::string_view column) const;
    bool contains(std::string_view column) const { return find(column) != nullptr; }

    bool operator==(const ColumnMap&) const = default;

private:
    template <class T>
    static Value toValue(const T& value) {
        if constexpr (std::same_as<T, bool>) {
            return std::int64_t{value ? 1 : 0};
        } else if constexpr (std::integral<T>) {
            return static_cast<std::int64_t>(value);
        } else if constexpr (std::floating_point<T>) {
            return static_cast<double>(value);
        } else {
            static_assert(std::convertible_to<const T&, std::string_view>,
                          "a column holds a number or a text (an enumeration its wire name)");
            return std::string(std::string_view(value));
        }
    }

    std::vector<Entry> m_entries;
};
