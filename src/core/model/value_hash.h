#pragma once

// Hashing of record fields: a record's hash combines its type and every field in order, lists by
// their elements in order, maps by their entries in order.

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/model/value_traits.h"

inline void combineHash(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t valueHash(const T& value);

template <class T>
void combineValueHash(std::size_t& seed, const T& value) {
    combineHash(seed, valueHash(value));
}

// The seed of a record's hash: its type, so that records of two types with equal fields differ.
template <class Record>
std::size_t recordHashSeed() {
    return typeid(Record).hash_code();
}

// A record's hash from its fields in order: hashFields<Vpn>(vpn.ip, vpn.port, ...).
template <class Record, class... Fields>
std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = recordHashSeed<Record>();
    (combineValueHash(seed, fields), ...);
    return seed;
}

template <class T>
std::size_t valueHash(const T& value) {
    if constexpr (isOptionalValue<T>) {
        return value ? valueHash(*value) : std::size_t{0x51ed27};
    } else if constexpr (TextKeyedMap<T>) {
        std::size_t seed = 0;
        for (const auto& [key, entry] : value) {
            combineValueHash(seed, key);
            combineValueHash(seed, entry);
        }
        return seed;
    } else if constexpr (ValueList<T>) {
        std::size_t seed = 0;
        for (const auto& element : value) {
            combineValueHash(seed, element);
        }
        return seed;
    } else {
        return std::hash<T>{}(value);
    }
}
