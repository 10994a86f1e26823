/*
 * Admits only lengths 36 and 32, then checks each character by its position; dashes are accepted
 * in the longer form alone, at indexes 8, 13, 18 and 23.
 */
#include "core/utils/uuid_text.h"

#include <cctype>

bool isUuidText(std::string_view text) {
    const bool dashed = text.size() == 36;
    if (!dashed && text.size() != 32) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = dashed && (i == 8 || i == 13 || i == 18 || i == 23);
        if (dashPlace ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}
