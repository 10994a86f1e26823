#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence that begins at `pos` (1 for ASCII), or 0 when it is
// malformed: a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF or a
// sequence cut short (Unicode table 3-7).
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

// The UTF-8 bytes of one code point (at most U+10FFFF, no surrogate) appended to `out`.
void appendUtf8(std::string& out, char32_t codePoint);

// The text cut to at most `maxBytes`, never inside a sequence; a cut text ends with "…" (counted
// in the bytes).
std::string utf8Prefix(std::string_view text, std::size_t maxBytes);
