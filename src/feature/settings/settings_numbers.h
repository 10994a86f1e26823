#pragma once

#include <optional>
#include <string_view>

// How the settings read the numbers typed into their fields. White space around a text is ignored
// everywhere; numbers beyond the range of an int are clamped to it.
namespace SettingsNumbers {

// A decimal number, with an optional sign, fraction and exponent ("12.9", "-3", " 1e2 "), cut
// toward zero. Nothing for the empty text and for anything else (hex, "inf", "nan", "-"), which
// leave a setting as it was; nothing also for a number beyond what a double holds.
std::optional<int> wholeNumber(std::string_view text);

// A decimal integer with an optional sign. Nothing for the empty text; FormatError naming
// `field` for any other text that is no integer.
std::optional<int> integer(std::string_view text, std::string_view field);

// A port number: a decimal integer from 1 to 65535 ("08080" is 8080); nothing for anything else.
std::optional<int> port(std::string_view text);

}  // namespace SettingsNumbers
