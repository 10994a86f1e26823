#pragma once

// Shapes of field values that the generic text form, hash and JSON writers tell apart.

#include <optional>
#include <ranges>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

template <class T>
inline constexpr bool isOptionalValue = false;
template <class T>
inline constexpr bool isOptionalValue<std::optional<T>> = true;

template <class T>
inline constexpr bool isJsonValue = nlohmann::detail::is_basic_json<T>::value;

// A map of text keys (std::map, nlohmann::ordered_map).
template <class T>
concept TextKeyedMap = requires {
    typename T::key_type;
    typename T::mapped_type;
}
&&std::is_same_v<typename T::key_type, std::string>&& std::ranges::range<T>;

// A list of values (but not a text, a JSON value or a map).
template <class T>
concept ValueList =
    std::ranges::range<T> && !std::is_same_v<T, std::string> && !isJsonValue<T> && !TextKeyedMap<T>;
