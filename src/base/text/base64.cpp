/*
 * Turns bytes into base64 text and back, with a strict and a lenient decoder sharing decodeTable.
 * tryDecode() wants whole groups of four, padding included, and decode() is the same with an
 * exception on failure. tryDecodeLoose() lets looseDigits() judge and count the whole text first,
 * then fills a buffer of exactly that size without further checks, so the two must agree on which
 * characters are digits.
 */
#include "base/text/base64.h"

#include <array>
#include <cstdint>

#include "base/errors/errors.h"
#include "base/text/ascii_space.h"

namespace Base64 {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Digit values stop at 63, so this cannot be taken for one; OR-ing it with any value gives 0xFF
// again, which tryDecode() relies on.
constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> decodeTable = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    // The URL-safe forms of '+' and '/' decode to the same values; encode() writes only the
    // standard pair.
    table['-'] = 62;
    table['_'] = 63;
    return table;
}();

// The number of digits of a loose text, or nothing when it is none. Stops at the first character
// that is no digit, padding or white space, so that a pasted list of links is told at once.
std::optional<std::size_t> looseDigits(std::string_view text) {
    std::size_t digits = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (isAsciiSpace(c)) {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        // Once padding has begun, only more padding or white space may follow.
        if (padding > 0 || decodeTable[static_cast<unsigned char>(c)] == invalid) {
            return std::nullopt;
        }
        ++digits;
    }
    // One digit holds no whole byte; padding fills the last group at most.
    const std::size_t rest = digits % 4;
    // After 6 digits rest is 2 and up to two '=' may follow, after 7 one, after 8 none; missing
    // padding passes too.
    if (rest == 1 || padding > (4 - rest) % 4) {
        return std::nullopt;
    }
    return digits;
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    auto byteAt = [&bytes](std::size_t pos) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos]));
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A lone 'M' (77) gives n = 77 << 16, whose top two six-bit groups are 19 and 16, so the
        // result is "TQ==".
        const std::uint32_t n = byteAt(i) << 16 | (rest == 2 ? byteAt(i + 1) << 8 : 0);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> tryDecode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so looking at the last but one stays in
    // range.
    if (!text.empty() && text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string out(text.size() / 4 * 3 - padding, '\0');
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::size_t digits = i + 4 == text.size() ? 4 - padding : 4;
        std::uint32_t n = 0;
        std::uint8_t seen = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const std::uint8_t value =
                j < digits ? decodeTable[static_cast<unsigned char>(text[i + j])] : 0;
            // Valid values set only the low six bits, so seen reaches 0xFF only when a digit was
            // invalid, which includes a '=' ahead of the final padding.
            seen |= value;
            n = n << 6 | (value & 63);
        }
        if (seen == invalid) {
            return std::nullopt;
        }
        out[written++] = static_cast<char>(n >> 16);
        if (digits > 2) {
            out[written++] = static_cast<char>((n >> 8) & 0xFF);
        }
        if (digits > 3) {
            out[written++] = static_cast<char>(n & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> tryDecodeLoose(std::string_view text) {
    const std::optional<std::size_t> digits = looseDigits(text);
    if (!digits) {
        return std::nullopt;
    }
    // Each full group gives 3 bytes, and a rest of 2 or 3 digits gives 1 or 2 more: 7 digits make
    // 3 + 2 = 5.
    std::string out(*digits / 4 * 3 + (*digits % 4 == 0 ? 0 : *digits % 4 - 1), '\0');
    char* next = out.data();
    std::uint32_t n = 0;
    std::size_t held = 0;
    for (const char c : text) {
        const std::uint8_t value = decodeTable[static_cast<unsigned char>(c)];
        if (value == invalid) {
            continue;  // white space or padding: looseDigits let nothing else through
        }
        n = n << 6 | value;
        if (++held == 4) {
            next[0] = static_cast<char>(n >> 16);
            next[1] = static_cast<char>((n >> 8) & 0xFF);
            next[2] = static_cast<char>(n & 0xFF);
            next += 3;
            n = 0;
            held = 0;
        }
    }
    // Two digits hold 12 bits, one byte above 4 spare bits; three hold 18, two bytes above 2 spare
    // bits. A single leftover digit cannot occur, as looseDigits() refuses it.
    if (held == 2) {
        next[0] = static_cast<char>(n >> 4);
    } else if (held == 3) {
        next[0] = static_cast<char>(n >> 10);
        next[1] = static_cast<char>((n >> 2) & 0xFF);
    }
    return out;
}

std::string decode(std::string_view text) {
    std::optional<std::string> bytes = tryDecode(text);
    if (!bytes) {
        throw FormatError("Invalid base64 text");
    }
    return std::move(*bytes);
}

}  // namespace Base64
