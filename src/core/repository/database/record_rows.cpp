/*
 * Turns the current row of a query into a record. Each public reader names a record type and hands
 * the row to one template, which walks that type's field list and picks the row read by the
 * member's C++ type at compile time. The list decoder at the end serves the string-list members.
 * Errors thrown by the row reads pass through to the caller, so no half-filled record is returned.
 */
#include "core/repository/database/record_rows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/json/bounded_json.h"
#include "base/json/strict_json.h"

namespace {

// A record from the row, each field from its column as the field list says.
template <class Record>
Record readRecord(const RowReader& row) {
    Record record;
    Stored::forEachField<Record>([&](const auto& field) {
        auto& value = record.*field.member;
        using T = std::remove_cvref_t<decltype(value)>;
        const std::string_view column = field.column;
        // A column that the table fills in (an id, an update date) is never NULL.
        const bool required = field.has(Stored::tableDefault);
        if constexpr (std::is_same_v<T, std::string>) {
            value = row.text(column);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            // When required, text() throws on NULL, where optionalText() would quietly give an
            // empty optional.
            value = required ? std::optional(row.text(column)) : row.optionalText(column);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            value = row.integer(column);
        } else if constexpr (std::is_same_v<T, double>) {
            value = row.real(column);
        } else if constexpr (std::is_same_v<T, std::optional<double>>) {
            value = required ? std::optional(row.real(column)) : row.optionalReal(column);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = row.flag(column);
        } else if constexpr (DescribedEnum<T>) {
            value = row.enumeration<T>(column);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            // The member's type also picks the unit: a plain DateTime is read as seconds, an
            // optional one as milliseconds. Making a member optional therefore changes its stored
            // scale by 1000.
            value = row.seconds(column);
        } else if constexpr (std::is_same_v<T, std::optional<DateTime>>) {
            value = required ? std::optional(row.milliseconds(column))
                             : row.optionalMilliseconds(column);
        } else {
            // The condition depends on T, so a field of an unlisted type stops the build here.
            static_assert(std::is_same_v<T, std::vector<std::string>>, "a column type not read");
            value = stringListFromSql(row.text(column));
        }
    });
    return record;
}

}  // namespace

Vpn readVpn(const RowReader& row) {
    return readRecord<Vpn>(row);
}

VpnStatus readVpnStatus(const RowReader& row) {
    return readRecord<VpnStatus>(row);
}

VpnTestSpeed readVpnTestSpeed(const RowReader& row) {
    return readRecord<VpnTestSpeed>(row);
}

Model::Subscription readSubscription(const RowReader& row) {
    return readRecord<Model::Subscription>(row);
}

Domain readDomain(const RowReader& row) {
    return readRecord<Domain>(row);
}

RoutingRule readRoutingRule(const RowReader& row) {
    return readRecord<RoutingRule>(row);
}

GeoDat readGeoDat(const RowReader& row) {
    return readRecord<GeoDat>(row);
}

std::vector<std::string> stringListFromSql(std::string_view text) {
    // Text that does not parse becomes a null Json, which the array check below turns into an
    // empty list.
    const Json list = BoundedJson::tryParse(text).value_or(Json());
    std::vector<std::string> entries;
    if (!list.is_array()) {
        return entries;
    }
    for (const auto& element : list) {
        // dump() on a string would keep the JSON quotes, so strings are taken by value; the array
        // ["a", 7] gives a and 7.
        entries.push_back(element.is_string() ? element.get<std::string>() : element.dump());
    }
    return entries;
}
