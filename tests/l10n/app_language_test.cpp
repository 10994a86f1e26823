/*
 * Pins how `AppLanguage` reduces a locale name to a language code and what it then reports:
 * whether the language is offered, its fallback, direction, own name and font. Four of the six
 * tests walk a table of rows and label a failure with the locale name. Expectations that depend on
 * a compiled table go through `isCompiled`, so they follow `supportedCodes()`, while the last test
 * fixes that set itself.
 */
#include "l10n/app_language.h"

#include <gtest/gtest.h>

namespace {

// Compares the code exactly as given, so callers pass a normalised code such as "zh", not a locale
// name such as "zh_TW".
bool isCompiled(const std::string& code) {
    const auto codes = AppLanguage::supportedCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// `_`, `-`, `.` and `@` each end the language code, capitals become lower-case, and the old codes
// iw, in, mo and ji become he, id, ro and yi. An empty name stays empty.
TEST(AppLanguage, LocaleNamesSelectALanguageByItsLanguageCodeAlone) {
    struct Case {
        const char* localeName;
        const char* code;
    } cases[] = {
        {"zh_Hant_TW", "zh"}, {"zh_TW", "zh"}, {"zh_CN", "zh"},       {"zh-Hant-TW", "zh"},
        {"pt_BR", "pt"},      {"pt_PT", "pt"}, {"en_GB", "en"},       {"EN", "en"},
        {"de", "de"},         {"fa_IR", "fa"}, {"en_US.UTF-8", "en"}, {"sr@latin", "sr"},
        {"iw", "he"},         {"in", "id"},    {"mo", "ro"},          {"ji", "yi"},
        {"C", "c"},           {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppLanguage::normalizedCode(c.localeName), c.code) << c.localeName;
        // A language without its table, or none of the application's, shows English.
        EXPECT_EQ(AppLanguage::isSupported(c.localeName), isCompiled(c.code)) << c.localeName;
        // "iw" normalises to "he", which has no table, so `resolve` must give "en"; "pt_BR" gives
        // "pt" as long as that table is compiled.
        EXPECT_EQ(AppLanguage::resolve(c.localeName), isCompiled(c.code) ? c.code : "en")
            << c.localeName;
    }
    EXPECT_TRUE(AppLanguage::isSupported("en"));
    EXPECT_FALSE(AppLanguage::isSupported("he"));
}

TEST(AppLanguage, OfferedLanguagesAreOrderedByCodeAndIncludeEnglish) {
    const auto codes = AppLanguage::supportedCodes();
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_TRUE(isCompiled("en"));
    const std::vector<std::string> all{"ar", "bn", "de", "en", "es", "fa", "fr", "hi",
                                       "it", "ja", "pa", "pt", "ru", "tr", "ur", "zh"};
    // This checks one direction: a code outside the list fails, a listed code that is absent does
    // not. The last test demands the exact list.
    for (const auto& code : codes) {
        EXPECT_NE(std::find(all.begin(), all.end(), code), all.end()) << code;
    }
}

TEST(AppLanguage, ArabicPersianAndUrduRunRightToLeft) {
    struct Case {
        const char* localeName;
        const char* code;
        bool rightToLeft;
    } cases[] = {
        {"ar", "ar", true},
        {"fa", "fa", true},
        {"ur", "ur", true},
        {"ar_EG", "ar", true},
        {"fa-IR", "fa", true},
        {"pa", "pa", false},
        {"en", "en", false},
        {"zh_TW", "zh", false},
        {"bn", "bn", false},
        {"hi", "hi", false},
        {"ja", "ja", false},
        // Hebrew is written right to left but is not offered: the English table shows.
        {"he", "he", false},
        {"iw", "he", false},
        {"xx", "xx", false},
    };
    for (const auto& c : cases) {
        // Direction follows the table that shows: without a Persian table "fa-IR" would show
        // English, so it would have to report left to right.
        EXPECT_EQ(AppLanguage::isRightToLeft(c.localeName), c.rightToLeft && isCompiled(c.code))
            << c.localeName;
    }
}

TEST(AppLanguage, LanguagesAreNamedInTheirOwnWords) {
    struct Case {
        const char* localeName;
        const char16_t* name;
    } cases[] = {
        {"en", u"English"},      {"fa", u"فارسی"},
        {"ar", u"العربية"},      {"bn", u"বাংলা"},
        {"de", u"Deutsche"},     {"es", u"Español"},
        {"fr", u"Français"},     {"hi", u"आधुनिक मानक हिन्दी"},
        {"it", u"Italiano"},     {"ja", u"日本語"},
        {"pa", u"ਪੰਜਾਬੀ"},        {"pt", u"Português"},
        {"ru", u"русский язык"}, {"tr", u"Türkçe"},
        {"ur", u"اردو"},         {"zh", u"汉语"},
        {"pt_BR", u"Português"}, {"zh_Hant_TW", u"汉语"},
        {"sv", u"SV"},           {"xx", u"XX"},
        {"iw", u"HE"},           {"in_ID", u"ID"},
    };
    for (const auto& c : cases) {
        // Names are not tied to `isCompiled`. A code without a name here is expected in capitals
        // after normalising, so "in_ID" gives "ID".
        EXPECT_EQ(AppLanguage::languageName(c.localeName), QString::fromUtf16(c.name))
            << c.localeName;
    }
}

TEST(AppLanguage, ScriptsOutsideLatinAndCyrillicNameTheirFont) {
    struct Case {
        const char* localeName;
        const char* code;
        const char* family;
    } cases[] = {
        {"ar", "ar", "Noto Sans Arabic"},
        {"fa", "fa", "Noto Sans Arabic"},
        {"ur", "ur", "Noto Sans Arabic"},
        {"bn", "bn", "Noto Sans Bengali"},
        {"hi", "hi", "Noto Sans Devanagari"},
        {"pa", "pa", "Noto Sans Gurmukhi"},
        {"ja", "ja", "Noto Sans CJK JP"},
        {"zh_TW", "zh", "Noto Sans CJK SC"},
        {"ru", "ru", ""},
        {"en", "en", ""},
        {"xx", "xx", ""},
    };
    for (const auto& c : cases) {
        // `QString` treats null and empty strings as equal, so an empty family matches either
        // form.
        EXPECT_EQ(AppLanguage::scriptFontFamily(c.localeName),
                  isCompiled(c.code) ? QString::fromLatin1(c.family) : QString())
            << c.localeName;
    }
}

TEST(AppLanguage, AllSixteenLanguagesAreOffered) {
    const std::vector<std::string> all{"ar", "bn", "de", "en", "es", "fa", "fr", "hi",
                                       "it", "ja", "pa", "pt", "ru", "tr", "ur", "zh"};
    // Vector equality also fixes the order and rules out duplicates. A new language has to be
    // added here and to the list in the ordering test.
    EXPECT_EQ(AppLanguage::supportedCodes(), all);
}
