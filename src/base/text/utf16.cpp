/*
 * Walks UTF-8 text one character at a time and counts, cuts or converts it in UTF-16 units. The
 * three functions that read UTF-8 share one decoder, so they agree on the length of a text even
 * when its bytes are malformed. Each loop moves on by the byte count the decoder returns, which is
 * at least one, so it always ends.
 */
#include "base/text/utf16.h"

#include "base/text/utf8_sequence.h"

namespace {

// Decodes one character at `pos`; gives its length in bytes and its code point (U+FFFD for an
// invalid sequence, which then takes one byte).
struct Decoded {
    std::size_t bytes;
    char32_t codePoint;
};

// `pos` must lie inside the text. After an invalid lead byte only that byte is consumed, so the
// continuation bytes behind it are decoded again and become U+FFFD one by one: a cut-off E2 82
// counts as two units.
Decoded decodeAt(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return {1, 0xFFFD};
    }
    if (pos + length > s.size()) {
        return {1, 0xFFFD};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return {1, 0xFFFD};
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The bit pattern alone lets bad values through: C0 80 decodes to 0, below the two-byte
    // minimum of 0x80, and ED A0 80 to the surrogate D800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {1, 0xFFFD};
    }
    return {length, cp};
}

std::size_t unitsOf(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto d = decodeAt(utf8, pos);
        units += unitsOf(d.codePoint);
        pos += d.bytes;
    }
    return units;
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto d = decodeAt(utf8, pos);
        // Stops at the first character that does not fit, even if a later one would. The prefix is
        // cut from the original bytes, so invalid ones are kept, not replaced.
        if (units + unitsOf(d.codePoint) > maxUnits) {
            break;
        }
        units += unitsOf(d.codePoint);
        pos += d.bytes;
    }
    return std::string(utf8.substr(0, pos));
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto d = decodeAt(utf8, pos);
        if (d.codePoint >= 0x10000) {
            // The 20 bits left after subtracting 0x10000 are split in halves: U+1F600 gives F600,
            // hence D83D and DE00.
            const char32_t v = d.codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(d.codePoint));
        }
        pos += d.bytes;
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // end falls through to the lone case.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);  // a lone surrogate
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}
