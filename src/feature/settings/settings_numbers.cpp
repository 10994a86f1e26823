/*
 * Parses numbers typed into settings fields, with a different strictness for each use.
 * wholeNumber() takes fractions and exponents and clamps the result, integer() throws on a text
 * that is not an integer, and port() gives nothing outside its range and leaves the error to the
 * caller.
 */
#include "feature/settings/settings_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/errors/errors.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/link_text.h"

namespace {

constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without blanks around it and without a leading "+" (from_chars takes only "-").
std::string_view numberPart(std::string_view text) {
    text = LinkText::trim(text);
    // "+5" becomes "5", but "+-5" keeps its plus sign, so that wholeNumber() refuses it instead of
    // reading -5.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view magnitudeOf(std::string_view number) {
    return number.starts_with('-') ? number.substr(1) : number;
}

}  // namespace

namespace SettingsNumbers {

std::optional<int> wholeNumber(std::string_view text) {
    const std::string_view number = numberPart(text);
    // Only a digit or a point may follow the sign: this refuses "-" and the words "inf" and
    // "nan" that from_chars would take.
    const std::string_view magnitude = magnitudeOf(number);
    if (magnitude.empty() || !(isDigit(magnitude.front()) || magnitude.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    // The whole text has to be used up: "12px" stops at the "p" and is refused. "1e999" is out of
    // range for a double and is refused too, not clamped.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    // Cuts toward zero, so "-3.9" gives -3. The limits are compared as doubles before the cast,
    // because casting a double beyond the int range is undefined; "3000000000" gives 2147483647.
    const double cut = std::trunc(value);
    if (cut <= static_cast<double>(intMin)) {
        return intMin;
    }
    if (cut >= static_cast<double>(intMax)) {
        return intMax;
    }
    return static_cast<int>(cut);
}

std::optional<int> integer(std::string_view text, std::string_view field) {
    const std::string_view number = numberPart(text);
    // Tells a field left blank, which is no error, from a wrong text, which throws below.
    if (number.empty()) {
        return std::nullopt;
    }
    const std::optional<int> value = parseTypedInt(text);
    if (!value) {
        throw FormatError(std::string(field) + " is not a whole number");
    }
    return value;
}

std::optional<int> port(std::string_view text) {
    const std::optional<int> value = parseTypedInt(text);
    // "0" and "65536" give nothing, just like a text that parseTypedInt refuses, so the caller
    // cannot tell these cases apart.
    if (!value || *value < 1 || *value > 65535) {
        return std::nullopt;
    }
    return value;
}

}  // namespace SettingsNumbers
