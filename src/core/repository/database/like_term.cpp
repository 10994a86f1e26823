/*
 * The two functions belong together: contains() declares the backslash that escaped() inserts.
 */
#include "core/repository/database/like_term.h"

namespace LikeTerm {

std::string contains(std::string_view column) {
    return std::string(column) + " LIKE '%' || ? || '%' ESCAPE '\\'";
}

std::string escaped(std::string_view term) {
    std::string result;
    result.reserve(term.size());
    for (const char c : term) {
        // The backslash is escaped too, or a typed one would swallow the next character: "5%"
        // becomes "5\%".
        if (c == '\\' || c == '%' || c == '_') {
            result += '\\';
        }
        result += c;
    }
    return result;
}

}  // namespace LikeTerm
