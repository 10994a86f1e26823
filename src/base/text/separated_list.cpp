/*
 * Splits at each separator and joins with it, without escaping, so a part that itself contains the
 * separator comes back as several.
 */
#include "base/text/separated_list.h"

namespace SeparatedList {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // On the last part `end` is npos and substr clamps the huge count to the rest; "a,,b"
        // gives "a", "" and "b".
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

}  // namespace SeparatedList
