/*
 * Checks the country names, relative times and numbers that a DisplayFormat writes, by comparing
 * them with literal texts in several languages. A test takes the shared format of a language from
 * DisplayFormat::of and passes the times to compare as arguments, so no result depends on the
 * clock of the machine. The expected texts are UTF-8 literals turned into QString by the two
 * helpers below. The test of how long a relative text stays feeds the returned duration back into
 * relativeTime, so the two functions have to agree on where a minute ends.
 */
#include "l10n/display_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "l10n/app_language.h"

namespace {

using namespace std::chrono;

QString shown(const char* text) {
    return QString::fromUtf8(text);
}

// Isolated as a right-to-left language isolates a number.
QString isolate(const char* text) {
    // U+2068 opens a first-strong isolate and U+2069 closes it. Both are invisible, so a mismatch
    // in a failure message can look like two equal texts.
    return QChar(0x2068) + shown(text) + QChar(0x2069);
}

TEST(DisplayFormat, CountryNamesAreIcusInEveryLanguage) {
    struct Case {
        const char* language;
        const char* iran;
        const char* germany;
        const char* unitedStates;
    };
    const Case cases[] = {
        {"ar", "إيران", "ألمانيا", "الولايات المتحدة"},
        {"bn", "ইরান", "জার্মানি", "মার্কিন যুক্তরাষ্ট্র"},
        {"de", "Iran", "Deutschland", "Vereinigte Staaten"},
        {"en", "Iran", "Germany", "United States"},
        {"es", "Irán", "Alemania", "Estados Unidos"},
        {"fa", "ایران", "آلمان", "ایالات متحده"},
        {"fr", "Iran", "Allemagne", "États-Unis"},
        {"hi", "ईरान", "जर्मनी", "संयुक्त राज्य"},
        {"it", "Iran", "Germania", "Stati Uniti"},
        {"ja", "イラン", "ドイツ", "アメリカ合衆国"},
        {"pa", "ਈਰਾਨ", "ਜਰਮਨੀ", "ਸੰਯੁਕਤ ਰਾਜ"},
        {"pt", "Irã", "Alemanha", "Estados Unidos"},
        {"ru", "Иран", "Германия", "Соединенные Штаты"},
        {"tr", "İran", "Almanya", "Amerika Birleşik Devletleri"},
        {"ur", "ایران", "جرمنی", "ریاست ہائے متحدہ امریکہ"},
        {"zh", "伊朗", "德国", "美国"},
    };
    // Counts the rows so that a newly supported language without a row here fails the test.
    std::size_t tested = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const DisplayFormat& format = DisplayFormat::of(c.language);
        // A row whose code is not offered would get the English format, and this line would tell
        // it apart.
        EXPECT_EQ(format.language(), c.language);
        EXPECT_EQ(format.countryName("IR"), shown(c.iran));
        EXPECT_EQ(format.countryName("de"), shown(c.germany));  // any letter case
        EXPECT_EQ(format.countryName("Us"), shown(c.unitedStates));
        ++tested;
    }
    EXPECT_EQ(tested, AppLanguage::supportedCodes().size());
}

TEST(DisplayFormat, CodesThatNameNoCountryGiveNoName) {
    const DisplayFormat& format = DisplayFormat::of("en");
    // In order: empty, too short, too long, a digit in second place, a digit in first place, and
    // two letters that are well formed but name no country.
    for (const char* code : {"", "D", "DEU", "Q1", "1R", "XY"}) {
        EXPECT_TRUE(format.countryName(code).isEmpty()) << code;
    }
    // A locale name selects its language; one that is not offered selects English.
    EXPECT_EQ(DisplayFormat::of("fa_IR.UTF-8").language(), "fa");
    // Compares addresses, not contents: the fallback must be the very English object that of("en")
    // returned.
    EXPECT_EQ(&DisplayFormat::of("sv"), &format);
}

// The plural forms differ: Russian has three, Arabic six, Persian writes one form for all.
TEST(DisplayFormat, RelativeTimesFollowTheLanguagesPluralRules) {
    const system_clock::time_point now{hours(24 * 20000)};
    struct Case {
        const char* language;
        // Six, one and two fall into different plural forms: in Russian they give three endings of
        // the word for minute, and in Arabic one and two are written without a digit.
        const char* sixMinutesAgo;
        const char* oneMinuteAgo;
        const char* twoMinutesAgo;
        const char* inTwoHours;
    };
    const Case cases[] = {
        {"en", "6 minutes ago", "1 minute ago", "2 minutes ago", "in 2 hours"},
        {"fa", "۶ دقیقه پیش", "۱ دقیقه پیش", "۲ دقیقه پیش", "۲ ساعت بعد"},
        {"ar", "قبل ٦ دقائق", "قبل دقيقة واحدة", "قبل دقيقتين", "خلال ساعتين"},
        {"ru", "6 минут назад", "1 минуту назад", "2 минуты назад", "через 2 часа"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const DisplayFormat& format = DisplayFormat::of(c.language);
        EXPECT_EQ(format.relativeTime(now - minutes(6), now), shown(c.sixMinutesAgo));
        // 119 seconds are one whole minute and 59 seconds; the rest is dropped, not rounded up to
        // two.
        EXPECT_EQ(format.relativeTime(now - seconds(119), now), shown(c.oneMinuteAgo));
        EXPECT_EQ(format.relativeTime(now - minutes(2), now), shown(c.twoMinutesAgo));
        EXPECT_EQ(format.relativeTime(now + hours(2) + minutes(5), now), shown(c.inTwoHours));
    }
}

TEST(DisplayFormat, RelativeTimesTakeTheLargestUnitThatHasPassed) {
    const system_clock::time_point now{hours(24 * 20000)};
    const DisplayFormat& english = DisplayFormat::of("en");
    struct Case {
        // Subtracted from now, so a positive duration lies in the past and a negative one is still
        // to come.
        system_clock::duration ago;
        const char* text;
    };
    // The rows sit on both sides of the limits between units. A month counts as 30 days and a year
    // as 365, so 364 days are 12 months (364 / 30 = 12, rest 4), and 1200 days are 3 years (1200 /
    // 365 = 3, rest 105). There are no weeks: 29 days stay days.
    const Case cases[] = {
        {seconds(0), "now"},
        {seconds(59), "now"},
        {seconds(-59), "now"},
        {seconds(60), "1 minute ago"},
        {minutes(59) + seconds(59), "59 minutes ago"},
        {hours(1), "1 hour ago"},
        {hours(23), "23 hours ago"},
        {hours(24 * 3), "3 days ago"},
        {hours(24 * 29), "29 days ago"},
        {hours(24 * 30), "1 month ago"},
        {hours(24 * 364), "12 months ago"},
        {hours(24 * 365), "1 year ago"},
        {hours(24 * 400 * 3), "3 years ago"},
        {-minutes(6), "in 6 minutes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english.relativeTime(now - c.ago, now), shown(c.text))
            << duration_cast<seconds>(c.ago).count();
    }
}

// The time a relative text stays as it is ends where its whole minutes change: a millisecond
// before, it still reads the same; within the hour, at that time it reads otherwise (in the past
// and to come).
TEST(DisplayFormat, ARelativeTextStaysUntilItsWholeMinutesChange) {
    const system_clock::time_point then{hours(24 * 20000)};
    const DisplayFormat& english = DisplayFormat::of("en");
    // Negative values put the time ahead of now. The half millisecond in the fifth value demands
    // rounding up: 58.9995 seconds remain until two minutes, so the answer must be 59 seconds, as
    // 58.999 would end before the text changes.
    const std::vector<system_clock::duration> sinceThen = {seconds(0),
                                                           milliseconds(1),
                                                           milliseconds(59'999),
                                                           seconds(60),
                                                           seconds(61) + microseconds(500),
                                                           minutes(59) + seconds(59),
                                                           hours(1),
                                                           hours(5) + minutes(3),
                                                           hours(24 * 29) + seconds(1),
                                                           hours(24 * 364) + minutes(59),
                                                           -milliseconds(1),
                                                           -seconds(59) - milliseconds(999),
                                                           -seconds(60),
                                                           -minutes(6) - milliseconds(1),
                                                           -hours(2) - seconds(30)};
    for (const system_clock::duration passed : sinceThen) {
        SCOPED_TRACE(duration_cast<microseconds>(passed).count());
        const system_clock::time_point now = then + passed;
        const milliseconds stays = DisplayFormat::relativeTimeStaysFor(then, now);
        EXPECT_GE(stays, milliseconds(1));
        // The longest stay is that of "now", which reaches from just under a minute before the
        // time to just under a minute after it.
        EXPECT_LE(stays, minutes(2));
        const QString text = english.relativeTime(then, now);
        // For six minutes and a millisecond ahead the stay is 2 ms: one millisecond later exactly
        // six minutes remain and the text holds, two later only five whole minutes do.
        EXPECT_EQ(english.relativeTime(then, now + stays - milliseconds(1)), text);
        // From an hour on the stay still ends with the minute while the text counts hours or more,
        // so five hours and three minutes would read the same afterwards.
        if (passed < hours(1) && passed > -hours(1)) {
            EXPECT_NE(english.relativeTime(then, now + stays), text);
        }
    }
    EXPECT_EQ(DisplayFormat::relativeTimeStaysFor(then, then + seconds(90)), seconds(30));
    // Thirty seconds ahead counts as zero whole minutes, and so does the time up to 60 seconds
    // past: 30 + 60 = 90.
    EXPECT_EQ(DisplayFormat::relativeTimeStaysFor(then, then - seconds(30)), seconds(90));
}

TEST(DisplayFormat, NumbersInTheLanguagesDigitsAndIsolatedInRightToLeftText) {
    struct Case {
        const char* language;
        double value;
        int decimals;
        const char* number;
        QString quantity;  // with the unit "u"
    };
    // Decimals are padded to the number asked for (12.5 becomes 12,50), thousands are not grouped,
    // and negative zero loses its sign. Urdu keeps the digits 0 to 9 but is still isolated, so
    // isolation follows the direction of the language and not its digits. The isolate closes
    // before the unit.
    const Case cases[] = {
        {"en", 1234.567, 2, "1234.57", QStringLiteral("1234.57 u")},
        {"en", 86.5, 0, "87", QStringLiteral("87 u")},  // halves away from zero
        {"en", -0.0, 0, "0", QStringLiteral("0 u")},
        {"de", 12.5, 2, "12,50", QStringLiteral("12,50 u")},
        {"ar", 12.5, 2, "١٢٫٥٠", isolate("١٢٫٥٠") + QStringLiteral(" u")},
        {"fa", 120, 0, "۱۲۰", isolate("۱۲۰") + QStringLiteral(" u")},
        {"ur", 120, 0, "120", isolate("120") + QStringLiteral(" u")},
        {"bn", 12.5, 1, "১২.৫", QStringLiteral("১২.৫ u")},
        {"hi", 42, 0, "42", QStringLiteral("42 u")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const DisplayFormat& format = DisplayFormat::of(c.language);
        EXPECT_EQ(format.number(c.value, c.decimals), shown(c.number));
        EXPECT_EQ(format.quantity(c.value, c.decimals, QStringLiteral("u")), c.quantity);
    }
    EXPECT_EQ(DisplayFormat::of("fa").isolated(QStringLiteral("x")), isolate("x"));
    EXPECT_EQ(DisplayFormat::of("ja").isolated(QStringLiteral("x")), QStringLiteral("x"));
}

}  // namespace
