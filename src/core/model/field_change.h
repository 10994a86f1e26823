#pragma once

// One field of a record's copy-with: left out, it keeps the field's value; given a value, it
// replaces it. For an optional field, std::nullopt is a value too, so `.username = std::nullopt`
// clears the field while leaving `.username` out keeps it.

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

template <class T>
class FieldChange {
public:
    FieldChange() = default;

    template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, FieldChange> && std::constructible_from<T, U&&>)
        FieldChange(U&& value)
        : m_value(std::in_place, std::forward<U>(value)) {}

    void applyTo(T& target) && {
        if (m_value) {
            target = std::move(*m_value);
        }
    }

private:
    std::optional<T> m_value;
};
