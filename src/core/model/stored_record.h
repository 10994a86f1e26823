#pragma once

// What every stored record shares. A stored record lists its fields once, in an X-macro of
// entries `X(member, type, initial value, name, column, options)` next to the record (see
// SKARNELIO_DOMAIN_FIELDS in domain.h). The record's members come from that list
// (SKARNELIO_STORED_MEMBER), so do the members of a `Changes` that covers every field
// (SKARNELIO_STORED_CHANGE) and its copyWith (SKARNELIO_STORED_APPLY), and so does `fields()`
// (SKARNELIO_STORED_RECORD), from which the JSON form, the columns, the text form, the hash and the
// row read are made.
//
// `name` is the key of the JSON and of the text form, `column` the table's column. A date without
// std::optional is a create date and goes to the table in whole seconds, the other dates in
// milliseconds; truth values go as 1 and 0, enumerations by member name, text lists as JSON text.
// A new field is one entry in its record's list, plus a column in DatabaseSchema with its upgrade
// step when the record is stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/enum_names.h"
#include "core/model/field_change.h"
#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

namespace Stored {

// How a field differs from the rule; options combine with |.
enum Options : unsigned {
    plain = 0,
    // The text form shows only its length: the value can hold passwords, ids or tokens.
    hidden = 1u << 0,
    // Kept in the table only (a synchronisation date), never in the JSON form.
    notInJson = 1u << 1,
    // Read from JSON when present; a missing or null key keeps the initial value.
    optionalInJson = 1u << 2,
    // Left out of the columns while absent, so that the table's default or the stored value
    // applies; the column is never NULL (an id, an update date).
    tableDefault = 1u << 3,
    // Left out of the columns while absent, so that the stored value stays; the column may be
    // NULL.
    keepStored = 1u << 4,
};

constexpr Options operator|(Options a, Options b) {
    return static_cast<Options>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

template <class R, class M>
struct Field {
    std::string_view name;
    std::string_view column;
    Options options;
    M R::*member;

    constexpr bool has(Options option) const { return (options & option) != 0; }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, std::string_view column, Options options,
                            M R::*member) {
    return {name, column, options, member};
}

template <class T>
inline constexpr bool isTextList = std::is_same_v<T, std::vector<std::string>>;

// Calls `visit(field)` for every field of `R` in order.
template <class R, class Visitor>
constexpr void forEachField(Visitor&& visit) {
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, R::fields());
}

template <class T>
Json jsonValue(const T& value) {
    if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, std::optional<DateTime>>) {
        return UtcDateJsonConverter::toJson(value);
    } else if constexpr (DescribedEnum<T>) {
        return std::string(enumName(value));
    } else if constexpr (isOptionalValue<T>) {
        return jsonOrNull(value);
    } else {
        return value;
    }
}

template <class R>
Json toJson(const R& record) {
    Json object = Json::object();
    forEachField<R>([&](const auto& field) {
        if (!field.has(notInJson)) {
            object[std::string(field.name)] = jsonValue(record.*field.member);
        }
    });
    return object;
}

// The value under `key`, read all or nothing: the JSON type must fit, an enumeration must name a
// member. Nothing for a missing or null key.
template <class T>
std::optional<T> optionalJsonValue(const Json& object, std::string_view key) {
    if constexpr (std::is_same_v<T, DateTime>) {
        return UtcDateJsonConverter::optional(object, key);
    } else if constexpr (DescribedEnum<T>) {
        const auto name = StrictJson::optionalString(object, key);
        return name ? std::optional<T>(requireEnumFromName<T>(*name)) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return StrictJson::optionalString(object, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return StrictJson::optionalBool(object, key);
    } else if constexpr (std::is_same_v<T, double>) {
        return StrictJson::optionalDouble(object, key);
    } else {
        static_assert(std::is_same_v<T, std::int64_t>, "a JSON field of a type not read here");
        return StrictJson::optionalNumberAsInt(object, key);
    }
}

template <class T>
T requiredJsonValue(const Json& object, std::string_view key) {
    if constexpr (std::is_same_v<T, DateTime>) {
        return UtcDateJsonConverter::require(object, key);
    } else if constexpr (DescribedEnum<T>) {
        return requireEnumFromName<T>(StrictJson::requireString(object, key));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return StrictJson::requireString(object, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return StrictJson::requireBool(object, key);
    } else if constexpr (std::is_same_v<T, double>) {
        return StrictJson::requireDouble(object, key);
    } else {
        static_assert(std::is_same_v<T, std::int64_t>, "a JSON field of a type not read here");
        return StrictJson::requireNumberAsInt(object, key);
    }
}

// All or nothing: every field without std::optional or `optionalInJson` is required; TypeError
// or FormatError naming the key, ArgumentError for an enumeration text that names no member.
template <class R>
R fromJson(const Json& object) {
    R record;
    forEachField<R>([&](const auto& field) {
        auto& value = record.*field.member;
        using T = std::remove_cvref_t<decltype(value)>;
        if (field.has(notInJson)) {
            return;
        }
        if constexpr (isOptionalValue<T>) {
            value = optionalJsonValue<typename T::value_type>(object, field.name);
        } else if (field.has(optionalInJson)) {
            if (auto read = optionalJsonValue<T>(object, field.name)) {
                value = std::move(*read);
            }
        } else {
            value = requiredJsonValue<T>(object, field.name);
        }
    });
    return record;
}

template <class R>
ColumnMap toColumns(const R& record) {
    using WhenAbsent = ColumnMap::WhenAbsent;
    ColumnMap columns;
    forEachField<R>([&](const auto& field) {
        const auto& value = record.*field.member;
        using T = std::remove_cvref_t<decltype(value)>;
        const WhenAbsent whenAbsent = field.has(tableDefault) || field.has(keepStored)
                                          ? WhenAbsent::leaveOut
                                          : WhenAbsent::writeNull;
        if constexpr (std::is_same_v<T, DateTime>) {
            columns.addSeconds(field.column, value);
        } else if constexpr (std::is_same_v<T, std::optional<DateTime>>) {
            columns.addMilliseconds(field.column, value, whenAbsent);
        } else if constexpr (DescribedEnum<T>) {
            columns.add(field.column, enumName(value));
        } else if constexpr (isTextList<T>) {
            columns.add(field.column, Json(value).dump());
        } else if constexpr (isOptionalValue<T>) {
            columns.add(field.column, value, whenAbsent);
        } else {
            columns.add(field.column, value);
        }
    });
    return columns;
}

template <class R>
std::string toString(const R& record) {
    RecordText text(R::recordName);
    forEachField<R>([&](const auto& field) {
        const auto& value = record.*field.member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
            if (field.has(hidden)) {
                text.hidden(field.name, value);
                return;
            }
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (field.has(hidden)) {
                text.hidden(field.name, value.value_or(""));
                return;
            }
        }
        text.field(field.name, value);
    });
    return text.str();
}

template <class R>
std::size_t hash(const R& record) {
    std::size_t seed = recordHashSeed<R>();
    forEachField<R>([&](const auto& field) { combineValueHash(seed, record.*field.member); });
    return seed;
}

}  // namespace Stored

// The members of a record, from its field list.
#define SKARNELIO_STORED_MEMBER(member, Type, initial, name, column, options) Type member = initial;
// The members of its Changes, from the same list.
#define SKARNELIO_STORED_CHANGE(member, Type, initial, name, column, options) \
    FieldChange<Type> member;
#define SKARNELIO_STORED_FIELD(member, Type, initial, name, column, options) \
    Stored::field(name, column, options, &Self::member),
// Applies every change of a Changes aggregate that lists every field.
#define SKARNELIO_STORED_APPLY(member, Type, initial, name, column, options) \
    std::move(changes.member).applyTo(copy.member);

// The record's name for its text form and hash, and its field list.
#define SKARNELIO_STORED_RECORD(Record, FIELDS)             \
    using Self = Record;                                    \
    static constexpr std::string_view recordName = #Record; \
    static constexpr auto fields() {                        \
        return std::tuple{FIELDS(SKARNELIO_STORED_FIELD)};  \
    }
