/*
 * Keeps a loading mark, a value or a failure in one variant, so the three states cannot overlap.
 * The static factories choose the alternative, and the accessors ask the variant which one it
 * holds. Equality matters as much as access, since StateNotifier::setState() uses it to decide
 * whether listeners hear of a new state.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/errors/errors.h"

// The state of a value that arrives asynchronously: still loading, there, or failed. One-shot loads
// and streams (live query results) both show themselves to screens as an AsyncValue.
template <class T>
class AsyncValue final {
public:
    static AsyncValue loading() { return AsyncValue(Loading{}); }
    static AsyncValue data(T value) { return AsyncValue(std::move(value)); }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(Failure{std::move(error)});
    }

    bool isLoading() const { return std::holds_alternative<Loading>(m_value); }
    bool hasValue() const { return std::holds_alternative<T>(m_value); }
    bool hasError() const { return std::holds_alternative<Failure>(m_value); }

    // Throws while loading and after a failure alike, so check hasValue() first or use
    // valueOrNull().
    const T& value() const {
        if (const T* v = valueOrNull()) {
            return *v;
        }
        throw StateError("AsyncValue has no value");
    }
    const T* valueOrNull() const { return std::get_if<T>(&m_value); }
    std::exception_ptr error() const {
        const auto* failure = std::get_if<Failure>(&m_value);
        return failure ? failure->error : nullptr;
    }
    std::string errorText() const { return hasError() ? describeError(error()) : std::string(); }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
        return a.m_value == b.m_value;
    }

private:
    struct Loading {
        friend bool operator==(const Loading&, const Loading&) { return true; }
    };
    struct Failure {
        std::exception_ptr error;
        // Equal only when both point to the same exception object; two failures with the same text
        // still count as a change.
        friend bool operator==(const Failure& a, const Failure& b) { return a.error == b.error; }
    };
    template <class V>
    explicit AsyncValue(V value) : m_value(std::move(value)) {}

    std::variant<Loading, T, Failure> m_value;
};
