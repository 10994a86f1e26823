#pragma once

// What every record of the core configuration shares. A record is an aggregate whose fields are
// set by name (designated initialisers) and compared with a defaulted operator==; it lists its
// JSON members once, in the order the core configuration writes them:
//
//     struct Peer {
//         std::string endpoint;
//         std::string publicKey;
//         std::optional<std::string> presharedKey;
//         bool operator==(const Peer&) const = default;
//         static constexpr std::string_view recordName = "Peer";
//         static constexpr auto fields() {
//             return std::tuple{field("endpoint", &Peer::endpoint), ...};
//         }
//     };
//
// From that list come toJson, the text form and the hash. The JSON is write-only: an optional
// member is left out while it is empty, every other member is always written, and a member whose
// value never varies in this system is a `fixed` entry instead of a field.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/json/strict_json.h"
#include "core/model/value_hash.h"
#include "core/model/value_text.h"

namespace V2Ray {

// Maps whose key order is part of the written form.
template <class Value>
using OrderedMap = nlohmann::ordered_map<std::string, Value>;

template <class R, class M>
struct Field {
    std::string_view name;
    M R::*member;
};

template <class V>
struct Fixed {
    std::string_view name;
    V value;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member) {
    return {name, member};
}

template <class V>
constexpr Fixed<V> fixed(std::string_view name, V value) {
    return {name, value};
}

constexpr Fixed<std::string_view> fixed(std::string_view name, const char* value) {
    return {name, value};
}

template <class R>
concept Record = requires {
    { R::recordName } -> std::convertible_to<std::string_view>;
    R::fields();
};

// An enumeration of the core configuration, written as its wire text.
template <class E>
concept WireEnum = std::is_enum_v<E> && requires(E member) {
    { wireText(member) } -> std::convertible_to<std::string_view>;
};

// Calls `visit(name, value)` for every member the JSON form writes, in order: optional members
// only when set (with the value inside), fixed entries with their value.
template <Record R, class Visitor>
void forEachWrittenMember(const R& record, Visitor&& visit) {
    std::apply(
        [&](const auto&... entries) {
            (
                [&](const auto& entry) {
                    if constexpr (requires { entry.member; }) {
                        const auto& value = record.*(entry.member);
                        if constexpr (isOptionalValue<std::decay_t<decltype(value)>>) {
                            if (value) {
                                visit(entry.name, *value);
                            }
                        } else {
                            visit(entry.name, value);
                        }
                    } else {
                        visit(entry.name, entry.value);
                    }
                }(entries),
                ...);
        },
        R::fields());
}

// Calls `visit(name, value)` for every entry in order, optional members as they are (for the
// text form); `fixed` entries only when `withFixed`.
template <Record R, class Visitor>
void forEachField(const R& record, bool withFixed, Visitor&& visit) {
    std::apply(
        [&](const auto&... entries) {
            (
                [&](const auto& entry) {
                    if constexpr (requires { entry.member; }) {
                        visit(entry.name, record.*(entry.member));
                    } else if (withFixed) {
                        visit(entry.name, entry.value);
                    }
                }(entries),
                ...);
        },
        R::fields());
}

template <class T>
Json toJsonValue(const T& value);

// Members are unique by construction, so they are appended without the lookup of operator[].
inline void appendMember(Json& object, std::string_view key, Json value) {
    auto& members = object.get_ref<Json::object_t&>();
    members.Json::object_t::Container::emplace_back(std::string(key), std::move(value));
}

template <Record R>
Json toJson(const R& record) {
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(std::tuple_size_v<decltype(R::fields())>);
    forEachWrittenMember(record, [&](std::string_view name, const auto& value) {
        appendMember(out, name, toJsonValue(value));
    });
    return out;
}

template <class T>
Json toJsonValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string_view>) {
        return std::string(value);
    } else if constexpr (isJsonValue<T>) {
        return value;
    } else if constexpr (WireEnum<T>) {
        return std::string(wireText(value));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (TextKeyedMap<T>) {
        Json out = Json::object();
        out.get_ref<Json::object_t&>().reserve(value.size());
        for (const auto& [key, entry] : value) {
            appendMember(out, key, toJsonValue(entry));
        }
        return out;
    } else if constexpr (ValueList<T>) {
        Json out = Json::array();
        out.get_ref<Json::array_t&>().reserve(std::size(value));
        for (const auto& element : value) {
            out.push_back(toJsonValue(element));
        }
        return out;
    } else {
        return toJson(value);
    }
}

// "Peer(endpoint: …, publicKey: …, presharedKey: null)".
template <Record R>
std::string toString(const R& record) {
    std::string out(R::recordName);
    out += '(';
    const char* separator = "";
    forEachField(record, true, [&](std::string_view name, const auto& value) {
        out += separator;
        out += name;
        out += ": ";
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string_view>) {
            out += value;
        } else {
            appendValueText(out, value);
        }
        separator = ", ";
    });
    out += ')';
    return out;
}

template <Record R>
std::ostream& operator<<(std::ostream& stream, const R& record) {
    return stream << toString(record);
}

template <Record R>
std::size_t recordHash(const R& record) {
    std::size_t seed = recordHashSeed<R>();
    forEachField(record, false,
                 [&](std::string_view, const auto& value) { combineValueHash(seed, value); });
    return seed;
}

}  // namespace V2Ray

template <V2Ray::Record R>
struct std::hash<R> {
    std::size_t operator()(const R& record) const { return V2Ray::recordHash(record); }
};
