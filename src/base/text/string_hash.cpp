/*
 * Mixes each UTF-16 unit of the text into a wrapping 32-bit sum, then scrambles the total once
 * more.
 */
#include "base/text/string_hash.h"

#include "base/text/utf16.h"

std::uint32_t stringHash(std::string_view utf8) {
    std::uint32_t hash = 0;
    for (const char16_t unit : toUtf16(utf8)) {
        hash += unit;
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    // The mask limits the result to 1073741823.
    hash &= (1u << 30) - 1;
    return hash == 0 ? 1 : hash;
}

std::string stringHashText(std::string_view utf8) {
    return std::to_string(stringHash(utf8));
}
