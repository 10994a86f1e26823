#pragma once

// The model keeps text as UTF-8 std::string. Some rules of the system count UTF-16 code units
// (length limits of stored columns, the cut of a remark, the string hash); these helpers count and
// cut UTF-8 text in those units. Invalid UTF-8 bytes count as one unit each (U+FFFD).

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>

std::size_t utf16Length(std::string_view utf8);

// The longest prefix of at most `maxUnits` UTF-16 units; a character that would be split (a
// surrogate pair at the edge) is left out whole.
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits);

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// At the Qt boundary.
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string toStdString(const QString& text) {
    return text.toStdString();
}
