/*
 * Turns decimal text into an int under three degrees of strictness. The public functions hold no
 * logic of their own: each passes an IntegerForm to parseInteger, which strips what the form
 * permits, checks that only digits remain after an optional minus, and converts through 64 bits to
 * detect overflow.
 */
#include "core/utils/integer_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "base/text/ascii_space.h"
#include "core/utils/share_link/link_text.h"

namespace {

enum class Blanks { refused, ascii, anyScript };

struct IntegerForm {
    Blanks blanks;
    bool plusSign;
    bool clampToInt;
};

std::string_view trimAscii(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int> parseInteger(std::string_view text, IntegerForm form) {
    if (form.blanks == Blanks::ascii) {
        text = trimAscii(text);
    } else if (form.blanks == Blanks::anyScript) {
        text = LinkText::trim(text);
    }
    // std::from_chars takes a minus but no plus, so an allowed plus is dropped here. Before a
    // minus it stays, so that "+-1" fails the digit check instead of reading as -1.
    if (form.plusSign && text.starts_with('+') && !text.substr(1).starts_with('-')) {
        text.remove_prefix(1);
    }
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Without this check from_chars would stop at the first other character and read "12x" as 12.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return std::nullopt;
    }
    constexpr std::int64_t intMin = std::numeric_limits<int>::min();
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // 3000000000 fits 64 bits and fails the int bounds; twenty nines overflow 64 bits and leave
    // value at 0, so the error code is needed too.
    const bool outOfRange =
        result.ec == std::errc::result_out_of_range || value < intMin || value > intMax;
    if (outOfRange && !form.clampToInt) {
        return std::nullopt;
    }
    if (outOfRange) {
        return static_cast<int>(text.starts_with('-') ? intMin : intMax);
    }
    return static_cast<int>(value);
}

}  // namespace

std::optional<int> parseExactInt(std::string_view text) {
    return parseInteger(text, {.blanks = Blanks::refused, .plusSign = false, .clampToInt = false});
}

std::optional<int> parseDecimalInt(std::string_view text) {
    return parseInteger(text, {.blanks = Blanks::ascii, .plusSign = true, .clampToInt = false});
}

std::optional<int> parseTypedInt(std::string_view text) {
    return parseInteger(text, {.blanks = Blanks::anyScript, .plusSign = true, .clampToInt = true});
}
