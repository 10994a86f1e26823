/*
 * Blanks out whatever could mislead a plain character scan of C++ source, so that a brace or
 * keyword in a comment or text is not taken for code. One pass reads the untouched text and writes
 * spaces into a copy of equal length, so offsets and line numbers agree between the two.
 * Directives are tried first, then comments, raw strings and ordinary literals.
 */
#include "layers/source_text.h"

#include <cctype>

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string codeOnly(const std::string& text) {
    std::string code = text;
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < code.size(); ++i) {
            if (code[i] != '\n') {
                code[i] = ' ';
            }
        }
    };
    std::size_t i = 0;
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (lineStart && c == '#') {
            std::size_t end = i;
            // A backslash before the line break carries the directive on to the next line.
            while (end < text.size() && (text[end] != '\n' || text[end - 1] == '\\')) {
                ++end;
            }
            blank(i, end);
            i = end;
            continue;
        }
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c != ' ' && c != '\t') {
            lineStart = false;
        }
        if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? text.size() : end);
            i = end == std::string::npos ? text.size() : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && text.compare(i + 1, 1, "\"") == 0) {
            const std::size_t open = text.find('(', i + 2);
            const std::string delimiter = text.substr(i + 2, open - i - 2);
            const std::size_t end = text.find(")" + delimiter + "\"", open);
            const std::size_t stop =
                end == std::string::npos ? text.size() : end + delimiter.size() + 2;
            // The `R` stays; the quotes, delimiter and content go.
            blank(i + 1, stop);
            i = stop;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(text[i - 1])))) {
            // An escape skips two characters, so `\"` does not end the literal. A `'` after a hex
            // digit, as in 1'000, is not taken for an opening quote.
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != c) {
                end += text[end] == '\\' ? 2 : 1;
            }
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}
