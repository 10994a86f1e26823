#pragma once

// The text form of a record, for debugging and test output: "Vpn(ip: 10.0.0.1, port: 443, ...)",
// each value as appendValueText writes it (dates in local time). Fields that can hold secrets
// (a server's specification, its link) go through hidden(), which shows only their length.

#include <string>
#include <string_view>

#include "core/model/value_text.h"

class RecordText final {
public:
    explicit RecordText(std::string_view type) : m_text(type) { m_text += '('; }

    template <class T>
    RecordText& field(std::string_view name, const T& value) {
        appendName(name);
        appendValueText(m_text, value);
        return *this;
    }
    RecordText& hidden(std::string_view name, std::string_view value);

    std::string str() const { return m_text + ")"; }

private:
    void appendName(std::string_view name);

    std::string m_text;
    bool m_first = true;
};
