#pragma once

// A value that is set once and read only after that: setting it again or reading it before it is
// set is a StateError naming the value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors/errors.h"

template <class T>
class SetOnce final {
public:
    explicit SetOnce(std::string_view name) : m_name(name) {}

    bool isSet() const { return m_value.has_value(); }

    void set(T value) {
        if (m_value) {
            throw StateError("Value \"" + m_name + "\" is already set");
        }
        m_value = std::move(value);
    }

    const T& get() const {
        if (!m_value) {
            throw StateError("Value \"" + m_name + "\" is not set yet");
        }
        return *m_value;
    }

private:
    std::string m_name;
    std::optional<T> m_value;
};
