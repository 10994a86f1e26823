#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <QString>
#include <QtGlobal>

// Values as one language of the interface writes them, from ICU's data for that language: country
// names, relative times with the language's plural rules and numbers in its own digits. Only what
// the window shows goes through it; stored values and what peers receive keep their own form
// (country codes, English names, ASCII digits).
class DisplayFormat final {
public:
    // The format of the language a locale name selects (English for one that is not offered),
    // made on first use and kept for the run. It and every member are safe to use on any thread.
    static const DisplayFormat& of(std::string_view localeName);

    ~DisplayFormat();
    Q_DISABLE_COPY_MOVE(DisplayFormat)

    // The offered language's code ("fa").
    const std::string& language() const { return m_language; }

    // The name of a country, given its two-letter code in any case, in the language; empty for
    // a code that names no country or region.
    QString countryName(std::string_view alpha2) const;

    // How long ago `then` was, or how long until it comes ("6 minutes ago", "in 2 hours"), in
    // the largest unit of which at least one has passed (months of 30 days, years of 365); "now"
    // within a minute either way.
    QString relativeTime(std::chrono::system_clock::time_point then,
                         std::chrono::system_clock::time_point now) const;
    // How long, from `now` on, relativeTime(then, …) keeps the text it has at `now` at least (a
    // millisecond to two minutes): until the whole minutes between the two change, where alone
    // the text may change, as every unit is whole minutes. Within the hour either way, the text
    // changes there. A text that says how long ago something was stays true when it is made again
    // after each such time.
    static std::chrono::milliseconds relativeTimeStaysFor(
        std::chrono::system_clock::time_point then, std::chrono::system_clock::time_point now);

    // `value` rounded to `decimals` decimals (0 to 3; halves away from zero) with the language's
    // digits and decimal sign, without grouping ("1234.57", "۱۲۳۴٫۵۷").
    QString number(double value, int decimals = 0) const;

    // A number and its unit as one phrase ("12.50 Mps"). In a right-to-left language the number
    // is isolated, so that its digits and sign keep their order and it stays before its unit
    // whatever the text around it.
    QString quantity(double value, int decimals, const QString& unit) const;

    // `text` as a unit of its own in a right-to-left language (first-strong isolate), so that
    // the words around it keep their places; unchanged in any other language.
    QString isolated(const QString& text) const;

private:
    explicit DisplayFormat(std::string language);

    struct Formatters;

    std::string m_language;
    bool m_rightToLeft;
    std::unique_ptr<const Formatters> m_formatters;
    // Country names by code, "AA" to "ZZ": looked up once, as lists of thousands of servers ask.
    std::array<QString, 26 * 26> m_countryNames;
};
