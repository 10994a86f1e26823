#pragma once

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 sequence that begins at `pos` (1 for ASCII), or 0 when it is
// malformed: a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF or a
// sequence cut short (Unicode table 3-7).
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);
