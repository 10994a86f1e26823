#pragma once

#include <optional>
#include <string_view>

// Whole numbers read from decimal text. Every form takes digits after at most one sign and gives
// nothing for anything else (a fraction, an exponent, a hexadecimal prefix, "+-1"); they differ in
// what may stand around the digits and in what a number beyond int gives.

// Digits after an optional "-", nothing around them; beyond int gives nothing. For numbers that
// another program wrote (a channel argument, an environment variable).
std::optional<int> parseExactInt(std::string_view text);

// ASCII white space around the number and one sign ("+" or "-") allowed; beyond int gives
// nothing. For the values of a server's specification and of the settings sent to the core.
std::optional<int> parseDecimalInt(std::string_view text);

// What a user typed: white space of any script around the number and one sign allowed; a number
// beyond int is clamped to the nearest int.
std::optional<int> parseTypedInt(std::string_view text);
