/*
 * Answers questions about a locale name from a constant list of languages. Each one first reduces
 * the name with normalizedCode(); isSupported() then wants both a list entry and a compiled text
 * table, and resolve() falls back to English without them. Writing direction and script font go
 * through resolve(), so a language that is not offered gets the values of English, while
 * languageName() skips it and can name a listed language that has no table.
 */
#include "l10n/app_language.h"

#include <algorithm>
#include <array>

#include "l10n/app_localizations_tables.h"

namespace AppLanguage {

namespace {

// `code` is compared as it stands with the result of normalizedCode(), so an entry must be lower
// case, without subtags and not a deprecated code.
struct Language {
    std::string_view code;
    const char16_t* name;
    bool rightToLeft;
    const char16_t* scriptFont;  // nullptr where the theme's family has the script
};

// The languages the interface is written for, ordered by code.
// clang-format off
constexpr std::array languages{
    Language{"ar", u"العربية", true, u"Noto Sans Arabic"},
    Language{"bn", u"বাংলা", false, u"Noto Sans Bengali"},
    Language{"de", u"Deutsche", false, nullptr},
    Language{"en", u"English", false, nullptr},
    Language{"es", u"Español", false, nullptr},
    Language{"fa", u"فارسی", true, u"Noto Sans Arabic"},
    Language{"fr", u"Français", false, nullptr},
    Language{"hi", u"आधुनिक मानक हिन्दी", false, u"Noto Sans Devanagari"},
    Language{"it", u"Italiano", false, nullptr},
    Language{"ja", u"日本語", false, u"Noto Sans CJK JP"},
    Language{"pa", u"ਪੰਜਾਬੀ", false, u"Noto Sans Gurmukhi"},
    Language{"pt", u"Português", false, nullptr},
    Language{"ru", u"русский язык", false, nullptr},
    Language{"tr", u"Türkçe", false, nullptr},
    Language{"ur", u"اردو", true, u"Noto Sans Arabic"},
    Language{"zh", u"汉语", false, u"Noto Sans CJK SC"},
};
// clang-format on

// Deprecated language codes and the codes that replaced them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> replacedCodes{{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
}};

const Language* findLanguage(std::string_view code) {
    const auto it = std::find_if(languages.begin(), languages.end(),
                                 [&](const Language& language) { return language.code == code; });
    return it == languages.end() ? nullptr : &*it;
}

bool hasTable(std::string_view code) {
    const auto tables = appLocalizationsTables();
    return std::any_of(tables.begin(), tables.end(),
                       [&](const AppLocalizationsTable& table) { return table.code == code; });
}

}  // namespace

std::vector<std::string> supportedCodes() {
    std::vector<std::string> codes;
    for (const auto& language : languages) {
        // Going through the list keeps its order and leaves out a table whose code is not listed.
        if (hasTable(language.code)) {
            codes.emplace_back(language.code);
        }
    }
    return codes;
}

// Cuts at the first separator, lower-cases ASCII letters, then replaces: "IW-IL" becomes "IW",
// "iw" and at last "he". A name without a separator is kept whole, and an empty one gives an empty
// code.
std::string normalizedCode(std::string_view localeName) {
    std::string code(localeName.substr(0, localeName.find_first_of("_-.@")));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    for (const auto& [deprecated, replacement] : replacedCodes) {
        if (code == deprecated) {
            return std::string(replacement);
        }
    }
    return code;
}

bool isSupported(std::string_view localeName) {
    const auto code = normalizedCode(localeName);
    return findLanguage(code) && hasTable(code);
}

std::string resolve(std::string_view localeName) {
    return isSupported(localeName) ? normalizedCode(localeName) : std::string("en");
}

bool isRightToLeft(std::string_view localeName) {
    // resolve() gives either a code that findLanguage() has found or "en", so the pointer is not
    // null as long as "en" stays in the list.
    return findLanguage(resolve(localeName))->rightToLeft;
}

QString scriptFontFamily(std::string_view localeName) {
    const auto* font = findLanguage(resolve(localeName))->scriptFont;
    return font ? QString::fromUtf16(font) : QString();
}

QString languageName(std::string_view localeName) {
    const auto code = normalizedCode(localeName);
    if (const auto* language = findLanguage(code)) {
        return QString::fromUtf16(language->name);
    }
    return QString::fromStdString(code).toUpper();
}

}  // namespace AppLanguage
