#pragma once

#include <string>

// The text of an input field with its cursor and selection (character offsets).
struct TextEditValue {
    std::string text;
    int selectionStart = 0;
    int selectionEnd = 0;

    bool operator==(const TextEditValue&) const = default;
};

// Keeps a numeric input field within bounds while the user types: the empty text and a lone "-"
// pass, a text that is no number is refused (the old value stays), a number beyond a bound becomes
// that bound written as a whole number ("15"), any other number passes unchanged.
class NumericRangeFormatter final {
public:
    NumericRangeFormatter(double min, double max) : m_min(min), m_max(max) {}

    TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                   const TextEditValue& newValue) const;

    double min() const { return m_min; }
    double max() const { return m_max; }

private:
    double m_min;
    double m_max;
};
