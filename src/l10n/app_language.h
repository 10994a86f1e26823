#pragma once

// The languages of the interface: which are offered, which one a locale name selects, their
// writing direction and their own names.
//
// A locale name is a language code with optional subtags ("de", "pt_BR", "zh-Hant-TW", even a
// system name like "en_US.UTF-8"). Only the language subtag counts, lower-cased and with the
// deprecated codes replaced (iw becomes he, in becomes id).

#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace AppLanguage {

// The codes of the offered languages, ordered by code ("ar" first); one per text table compiled in.
std::vector<std::string> supportedCodes();

// The normalised language subtag of a locale name ("pt_BR" gives "pt", "iw" gives "he").
std::string normalizedCode(std::string_view localeName);

bool isSupported(std::string_view localeName);

// The offered language that a locale name selects: its own when offered, else English.
std::string resolve(std::string_view localeName);

// Whether the interface runs right to left for a locale name: for Arabic, Persian and Urdu.
bool isRightToLeft(std::string_view localeName);

// The font family (installed with the application's fonts) that draws the script of the language
// a locale name selects, or "" where the theme's own family covers it (Latin, Cyrillic). The theme
// puts it first, before its own family (QFont::setFamilies). Left to its own fallback, Qt may take
// a different font for single letters of a word, which breaks the joining of Urdu letters; and it
// keeps the fallbacks it found for a first family, so a script family placed after the theme's
// would stay that of the language shown first (Japanese glyphs for Chinese after a switch).
QString scriptFontFamily(std::string_view localeName);

// The language's name in that language, for the language picker; any other language shows its
// normalised code in upper case ("sv" gives "SV").
QString languageName(std::string_view localeName);

}  // namespace AppLanguage
