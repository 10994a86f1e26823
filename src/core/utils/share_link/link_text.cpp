/*
 * Cleans and decodes pieces of link text without changing the input: trim returns a view, which
 * lives only as long as the caller's text, and the other text results are new strings.
 * percentDecode is the strict decoder, and safeDecodeComponent wraps it to fall back on the raw
 * text. tryBase64Decode trims before it decodes. Text that cannot be decoded gives an empty
 * optional.
 */
#include "core/utils/share_link/link_text.h"

#include <algorithm>
#include <array>

#include <QString>

#include "base/text/ascii_space.h"
#include "base/text/base64.h"
#include "base/text/hex_digit.h"
#include "base/text/utf16.h"
#include "core/utils/utf8.h"

namespace LinkText {
namespace {

// The byte length of a white-space character beginning at `pos`, or 0.
std::size_t spaceAt(std::string_view s, std::size_t pos) {
    if (isAsciiSpace(s[pos])) {
        return 1;
    }
    static constexpr std::array<std::string_view, 19> unicodeSpaces = {
        "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81",
        "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86",
        "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8",
        "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
        return 0;
    }
    const std::string_view rest = s.substr(pos);
    // The byte order mark is not white space in Unicode, hence its place outside the table.
    if (rest.starts_with("\xef\xbb\xbf")) {
        return 3;
    }
    for (std::string_view space : unicodeSpaces) {
        if (rest.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

// The byte length of a white-space character ending at `end`, or 0.
std::size_t spaceBefore(std::string_view s, std::size_t end) {
    // Tries each start up to three bytes back, three being the longest space. A no-break space (C2
    // A0) gives 0 at length 1, where only A0 is seen, and matches at length 2. Equality refuses a
    // space that ends too early, such as the blank in " a" at length 2.
    for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
        if (spaceAt(s, end - length) == length) {
            return length;
        }
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = spaceAt(text, begin);
        if (length == 0) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = spaceBefore(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string toLower(std::string_view text) {
    // Pure ASCII needs no round trip through UTF-16.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return lower;
    }
    return toStdString(toQString(text).toLower());
}

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    bool ascii = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain characters are appended a run at a time.
        const std::size_t runStart = i;
        while (i < text.size() && text[i] != '%' && !(text[i] == '+' && plusAsSpace)) {
            ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
            ++i;
        }
        out.append(text.substr(runStart, i - runStart));
        if (i == text.size()) {
            break;
        }
        if (text[i] == '%') {
            // Both digits must be there: in "a%4" the escape begins at 1, and 1 + 2 reaches the
            // size 3.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%C3" gives 12 * 16 + 3 = 195. Such a byte may be half a character, so validity is
            // judged only once the whole text is decoded.
            out += static_cast<char>(high * 16 + low);
            // A high digit of 8 or more means a byte of 0x80 or more.
            ascii = ascii && high < 8;
            // Moves to the second digit; the loop's own step then leaves it.
            i += 2;
        } else {
            out += ' ';  // a "+" read as a space
        }
    }
    // Only bytes beyond ASCII can form malformed UTF-8.
    if (!ascii && !isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

std::string safeDecodeComponent(std::string_view text) {
    // All or nothing: one bad escape leaves the good ones encoded too, so "%41%zz" comes back as
    // it is.
    std::optional<std::string> decoded = percentDecode(text);
    return decoded ? std::move(*decoded) : std::string(text);
}

std::string removeAll(std::string_view text, std::string_view part) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // `part` must not be empty, since `from` would then never advance. Taking "ab" out of "aabb"
    // leaves "ab".
    for (std::size_t pos = text.find(part); pos != std::string_view::npos;
         pos = text.find(part, from)) {
        out.append(text.substr(from, pos - from));
        from = pos + part.size();
    }
    out.append(text.substr(from));
    return out;
}

bool hasInvalidPercentEncoding(std::string_view text) {
    for (std::size_t pos = text.find('%'); pos != std::string_view::npos;
         pos = text.find('%', pos + 1)) {
        // The same test as in fixInvalidPercentEncoding; the two must change together to keep
        // agreeing.
        if (!(pos + 2 < text.size() && hexDigitValue(text[pos + 1]) >= 0 &&
              hexDigitValue(text[pos + 2]) >= 0)) {
            return true;
        }
    }
    return false;
}

std::string fixInvalidPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && !(i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
                                hexDigitValue(text[i + 2]) >= 0)) {
            // "%zz%41%" becomes "%25zz%41%25". A good escape is copied one character at a time,
            // its digits being plain text to this loop.
            out += "%25";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> tryBase64Decode(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::string padded(trimmed);
    // Six characters get two "=" and eight get none; the outer % 4 turns a padding of four into
    // zero.
    padded.append((4 - padded.size() % 4) % 4, '=');
    std::optional<std::string> bytes = Base64::tryDecode(padded);
    if (!bytes || !isValidUtf8(*bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::string quotedName(std::string_view name) {
    constexpr std::size_t maxBytes = 32;
    std::string quoted = "\"";
    for (const char c : name.substr(0, maxBytes)) {
        quoted += c >= ' ' && c <= '~' ? c : '?';
    }
    if (name.size() > maxBytes) {
        quoted += "...";
    }
    return quoted + "\"";
}

}  // namespace LinkText
