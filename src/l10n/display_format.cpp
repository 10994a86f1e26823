/*
 * Formats country names, relative times and numbers through ICU for one language. of() resolves
 * the locale name and keeps one object per language in a shared map; the constructor does the
 * costly work, making the formatters and filling the country table, and the const methods then
 * only read them. An ICU failure does not throw: a text comes back empty, and a number falls back
 * to Qt's plain form.
 */
#include "l10n/display_format.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include "l10n/app_language.h"

namespace {

// Both sides are UTF-16, so the units are copied unconverted. The length is passed because ICU's
// buffer need not end in a null.
QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Position in the alphabet whatever the case ('d' and 'D' give 3), or -1 for anything but an ASCII
// letter.
int letterIndex(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    return -1;
}

// The isolate takes its direction from the first strong character inside it. Each one opened needs
// the closing mark, or it would reach on to the end of the paragraph.
constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

}  // namespace

struct DisplayFormat::Formatters {
    icu::Locale locale;
    // Created once: making a formatter reads the language's data, formatting is cheap.
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::array<icu::number::LocalizedNumberFormatter, 4> fixed;  // 0 to 3 decimals
};

// m_rightToLeft is computed from m_language, not from the moved-from parameter, which relies on
// m_language being declared first in the class.
DisplayFormat::DisplayFormat(std::string language)
    : m_language(std::move(language)), m_rightToLeft(AppLanguage::isRightToLeft(m_language)) {
    auto formatters = std::make_unique<Formatters>();
    formatters->locale = icu::Locale(m_language.c_str());
    UErrorCode status = U_ZERO_ERROR;
    formatters->relative = std::make_unique<icu::RelativeDateTimeFormatter>(
        formatters->locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_STANDALONE,
        status);
    // relativeTime() takes a null formatter as the sign that it has no text to give.
    if (U_FAILURE(status)) {
        formatters->relative.reset();
    }
    for (std::size_t decimals = 0; decimals < formatters->fixed.size(); ++decimals) {
        formatters->fixed[decimals] =
            icu::number::NumberFormatter::withLocale(formatters->locale)
                .precision(icu::number::Precision::fixedFraction(static_cast<int>(decimals)))
                .roundingMode(UNUM_ROUND_HALFUP)
                .grouping(UNUM_GROUPING_OFF);
    }
    // Tries all 676 pairs of letters. A name goes to first * 26 + second, so "DE" (3, 4) is at 82;
    // countryName() must compute the same index.
    for (int first = 0; first < 26; ++first) {
        for (int second = 0; second < 26; ++second) {
            const char code[3] = {static_cast<char>('A' + first), static_cast<char>('A' + second),
                                  '\0'};
            icu::UnicodeString name;
            icu::Locale("und", code).getDisplayCountry(formatters->locale, name);
            // ICU answers with the code itself where it knows no such region.
            if (name != icu::UnicodeString(code)) {
                m_countryNames[static_cast<std::size_t>(first * 26 + second)] = toQString(name);
            }
        }
    }
    m_formatters = std::move(formatters);
}

// Defined here because destroying m_formatters needs the complete Formatters type, which the
// header only declares.
DisplayFormat::~DisplayFormat() = default;

const DisplayFormat& DisplayFormat::of(std::string_view localeName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const DisplayFormat>, std::less<>> formats;
    const std::string language = AppLanguage::resolve(localeName);
    // Held while a format is made, so that two threads asking for a new language do not both make
    // it. The reference returned outlives the lock because entries are not erased or replaced once
    // made.
    const std::lock_guard lock(mutex);
    auto& format = formats[language];
    if (!format) {
        // The constructor is private, which rules out std::make_unique. Should it throw, the entry
        // stays null and the next call tries again.
        format.reset(new DisplayFormat(language));
    }
    return *format;
}

QString DisplayFormat::countryName(std::string_view alpha2) const {
    if (alpha2.size() != 2) {
        return {};
    }
    const int first = letterIndex(alpha2[0]);
    const int second = letterIndex(alpha2[1]);
    if (first < 0 || second < 0) {
        return {};
    }
    return m_countryNames[static_cast<std::size_t>(first * 26 + second)];
}

QString DisplayFormat::relativeTime(std::chrono::system_clock::time_point then,
                                    std::chrono::system_clock::time_point now) const {
    using std::chrono::duration_cast;
    // Negative for the past. The cast drops the fraction towards zero, so 59.9 seconds either way
    // count as 59 and still read as "now".
    const long long seconds = duration_cast<std::chrono::seconds>(then - now).count();
    const long long magnitude = seconds < 0 ? -seconds : seconds;
    struct Unit {
        long long seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit units[] = {
        {365LL * 86400, UDAT_REL_UNIT_YEAR}, {30LL * 86400, UDAT_REL_UNIT_MONTH},
        {86400, UDAT_REL_UNIT_DAY},          {3600, UDAT_REL_UNIT_HOUR},
        {60, UDAT_REL_UNIT_MINUTE},
    };
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    const auto& formatter = m_formatters->relative;
    if (!formatter) {
        return {};
    }
    const Unit* unit = nullptr;
    // The units run from largest to smallest and the first that fits wins: 45 days reach the 30
    // days of a month and give one month, not 45 days.
    for (const Unit& candidate : units) {
        if (magnitude >= candidate.seconds) {
            unit = &candidate;
            break;
        }
    }
    if (!unit) {
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    } else {
        // Whole units only, with the sign put back for the direction: 90 minutes ago is -5400
        // seconds, so 5400 / 3600 gives 1 and -1 is formatted as one hour ago.
        const long long count = magnitude / unit->seconds;
        formatter->formatNumeric(static_cast<double>(seconds < 0 ? -count : count), unit->unit,
                                 text, status);
    }
    return U_SUCCESS(status) ? toQString(text) : QString();
}

std::chrono::milliseconds DisplayFormat::relativeTimeStaysFor(
    std::chrono::system_clock::time_point then, std::chrono::system_clock::time_point now) {
    using std::chrono::milliseconds;
    constexpr long long minute = 60'000;
    // The text is that of the whole seconds between, rounded towards zero, and of them only the
    // whole minutes and the direction count ("now" below one).
    const long long between = std::chrono::duration_cast<milliseconds>(then - now).count();
    if (between <= 0) {
        // Gone by: the next whole minute of the time passed.
        const long long passed = -between;
        // With 90,000 ms passed this is 2 * 60,000 - 90,000 = 30,000 ms. On an exact minute it is
        // a full minute, so the result is never zero.
        return milliseconds((passed / minute + 1) * minute - passed);
    }
    // With 150,000 ms to come there are 2 whole minutes, and the result is 30,001 ms. The extra
    // millisecond matters: after 30,000 ms exactly 2 minutes are left and the text is still the
    // same.
    const long long minutes = between / minute;
    if (minutes == 0) {
        // "now" until a whole minute has passed since `then`.
        return milliseconds(between + minute);
    }
    // Still to come: until one of its whole minutes less is left.
    return milliseconds(between - minutes * minute + 1);
}

QString DisplayFormat::number(double value, int decimals) const {
    const auto& fixed = m_formatters->fixed;
    // Keeps the index inside the array: -1 decimals are written as 0, and 5 as 3.
    const auto index =
        static_cast<std::size_t>(std::clamp(decimals, 0, static_cast<int>(fixed.size()) - 1));
    UErrorCode status = U_ZERO_ERROR;
    // + 0.0 turns -0 into 0, which ICU would write with its sign.
    const icu::UnicodeString text = fixed[index].formatDouble(value + 0.0, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value, 'f', decimals);
}

QString DisplayFormat::quantity(double value, int decimals, const QString& unit) const {
    return isolated(number(value, decimals)) + QLatin1Char(' ') + unit;
}

QString DisplayFormat::isolated(const QString& text) const {
    if (!m_rightToLeft) {
        return text;
    }
    return firstStrongIsolate + text + popDirectionalIsolate;
}
