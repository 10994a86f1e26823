#pragma once

#include <optional>
#include <string_view>

// The whole number a text holds in decimal: surrounding white space and one sign are allowed,
// anything else (a fraction, a hexadecimal prefix, a number beyond int) gives nothing.
std::optional<int> parseDecimalInt(std::string_view text);
