#include "l10n/language_digits.h"

#include <gtest/gtest.h>

#include "l10n/display_format.h"

// A figure takes the digits of the language's numbers, so that a screen shows one digit system.
TEST(LanguageDigits, FiguresTakeTheDigitsOfTheLanguagesNumbers) {
    const struct {
        const char* language;
        const char* figure;
    } cases[] = {
        {"en", "01:02:05 (2) 10810"}, {"ar", "٠١:٠٢:٠٥ (٢) ١٠٨١٠"}, {"fa", "۰۱:۰۲:۰۵ (۲) ۱۰۸۱۰"},
        {"bn", "০১:০২:০৫ (২) ১০৮১০"}, {"ur", "01:02:05 (2) 10810"},
    };
    for (const auto& c : cases) {
        const DisplayFormat& format = DisplayFormat::of(c.language);
        EXPECT_EQ(inLanguageDigits(format, QStringLiteral("01:02:05 (2) 10810")),
                  QString::fromUtf8(c.figure))
            << c.language;
        EXPECT_EQ(inLanguageDigits(format, QStringLiteral("1234567890")), format.number(1234567890))
            << c.language;
    }
}
