#pragma once

// Checks on UTF-8 text that comes from outside as bytes (decoded base64, percent-decoded link
// parts, decrypted text).

#include <string>
#include <string_view>

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// FormatError naming `what` when the bytes are no valid UTF-8.
void requireUtf8(std::string_view bytes, std::string_view what);
// The bytes with every malformed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view bytes);
