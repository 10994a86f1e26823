/*
 * Converts between calendar fields, epoch counts and text, with one microsecond count since the
 * epoch as the only state. On the way in, fields are validated before any calendar arithmetic and
 * the resulting instant is checked against the supported years; epoch counts are checked before
 * they are scaled. On the way out, an offset is added to the instant and the sum is split into
 * fields, which a single formatter turns into either text form.
 */
#include "core/model/date_time.h"

#include <cstdio>
#include <cstdlib>

#include "base/errors/errors.h"

namespace {

using namespace std::chrono;

// std::chrono's calendar reaches to the years -32767 and 32767; the margin leaves room for a
// zone offset at either end.
constexpr int minYear = -32000;
constexpr int maxYear = 32000;
const sys_time<microseconds> earliest{sys_days{year(minYear) / January / 1}};
// The last microsecond of the year 32000, so both limits are inclusive.
const sys_time<microseconds> latest{sys_days{year(maxYear + 1) / January / 1} - microseconds(1)};

bool isValid(const DateTime::Fields& f) {
    // These ranges come first because std::chrono's month and day hold only small unsigned values;
    // a number outside them would not survive the conversion below and could turn into a valid
    // date.
    if (f.year < minYear || f.year > maxYear || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > 31) {
        return false;
    }
    const year_month_day date{year(f.year), month(static_cast<unsigned>(f.month)),
                              day(static_cast<unsigned>(f.day))};
    // The calendar check catches days that their month lacks, such as 30 February, or 29 February
    // outside a leap year. Second 60 is refused, so a leap second cannot be entered.
    return date.ok() && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 &&
           f.second >= 0 && f.second <= 59 && f.microsecond >= 0 && f.microsecond <= 999'999;
}

void requireValid(const DateTime::Fields& fields) {
    if (!isValid(fields)) {
        throw RangeError("Date or time field out of range");
    }
}

sys_time<microseconds> checked(sys_time<microseconds> instant) {
    if (instant < earliest || instant > latest) {
        throw RangeError("Date out of range");
    }
    return instant;
}

// `count` units of `Unit` since the epoch, failing instead of overflowing.
template <class Unit>
sys_time<microseconds> since(std::int64_t count) {
    // The number of microseconds in one unit, for example 1'000'000 for seconds.
    constexpr std::int64_t perUnit = duration_cast<microseconds>(Unit(1)).count();
    // Dividing the limits, rather than multiplying the count, keeps the test itself from
    // overflowing. Past this point the product below lies within the supported years and fits 64
    // bits.
    if (count > latest.time_since_epoch().count() / perUnit ||
        count < earliest.time_since_epoch().count() / perUnit) {
        throw RangeError("Date out of range");
    }
    return sys_time<microseconds>(microseconds(count * perUnit));
}

// Microseconds since the epoch of the wall-clock fields read as UTC.
sys_time<microseconds> asUtc(const DateTime::Fields& f) {
    // Expects fields that passed requireValid; the conversion to sys_days does not reject a bad
    // month or day.
    const sys_days date{year(f.year) / month(static_cast<unsigned>(f.month)) /
                        day(static_cast<unsigned>(f.day))};
    return date + hours(f.hour) + minutes(f.minute) + seconds(f.second) +
           microseconds(f.microsecond);
}

std::string format(const DateTime::Fields& f, char separator, bool utc) {
    char yearText[16];
    if (f.year >= 0 && f.year <= 9999) {
        std::snprintf(yearText, sizeof yearText, "%04d", f.year);
    } else {
        // The sign is printed separately from the magnitude so that it does not use up one of the
        // six digits: -5 gives "-000005" and 12000 gives "+012000".
        std::snprintf(yearText, sizeof yearText, "%c%06d", f.year < 0 ? '-' : '+',
                      std::abs(f.year));
    }
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%s-%02d-%02d%c%02d:%02d:%02d.%03d", yearText, f.month,
                      f.day, separator, f.hour, f.minute, f.second, f.microsecond / 1000);
    // Copies the text out, which frees the buffer for the extra digits below.
    std::string out(text, static_cast<std::size_t>(length));
    // The fraction is printed in two groups of three: 123456 gives ".123" and then "456", while
    // 123000 stops at ".123".
    if (f.microsecond % 1000 != 0) {
        std::snprintf(text, sizeof text, "%03d", f.microsecond % 1000);
        out += text;
    }
    if (utc) {
        out += 'Z';
    }
    return out;
}

}  // namespace

DateTime DateTime::fromClock(system_clock::time_point time) {
    // floor rounds toward the past on both sides of the epoch, where a plain duration_cast would
    // round earlier times toward the future.
    return DateTime(checked(floor<microseconds>(time)));
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t value) {
    return DateTime(since<microseconds>(value));
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t value) {
    return DateTime(since<milliseconds>(value));
}

DateTime DateTime::fromSecondsSinceEpoch(std::int64_t value) {
    return DateTime(since<seconds>(value));
}

DateTime DateTime::atOffset(const Fields& fields, seconds offsetFromUtc) {
    requireValid(fields);
    // Wall-clock time is UTC plus the offset, hence the subtraction: 12:00 at +03:30 is 08:30 UTC.
    // The range is checked after the shift because the offset can carry a valid date past either
    // limit.
    return DateTime(checked(asUtc(fields) - offsetFromUtc));
}

DateTime DateTime::local(const Fields& f) {
    requireValid(f);
    // Qt knows the local zone's rules (also on Windows); it works in whole milliseconds, so the
    // fraction is added afterwards.
    const QDateTime wholeSeconds(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second),
                                 Qt::LocalTime);
    return DateTime(checked(
        TimePoint(milliseconds(wholeSeconds.toMSecsSinceEpoch()) + microseconds(f.microsecond))));
}

std::int64_t DateTime::millisecondsSinceEpoch() const {
    // With floor, -1500 microseconds gives -2 milliseconds; truncation would give -1.
    return floor<milliseconds>(m_instant).time_since_epoch().count();
}

std::int64_t DateTime::secondsSinceEpoch() const {
    return floor<seconds>(m_instant).time_since_epoch().count();
}

DateTime::Fields DateTime::fieldsAtOffset(seconds offsetFromUtc) const {
    // The shifted value is no longer a true instant; it only serves to read the calendar fields as
    // if they were UTC.
    const auto wallClock = m_instant + offsetFromUtc;
    // Flooring to the day keeps the time of day between 0 and 24 hours for dates before 1970 too:
    // one second before the epoch becomes 23:59:59 on 31 December 1969.
    const auto dayStart = floor<days>(wallClock);
    const year_month_day date(dayStart);
    const hh_mm_ss time(wallClock - dayStart);
    // The order must match the members of Fields. The subseconds count is in microseconds because
    // that is the precision of wallClock.
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            static_cast<int>(time.subseconds().count())};
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime);
}

std::string DateTime::toLocalString() const {
    // Qt supplies only the zone offset in force at this very instant, so summer and winter dates
    // each get their own. The fields come from the stored instant and keep the microseconds that a
    // QDateTime would lose.
    return format(fieldsAtOffset(seconds(toQDateTime().offsetFromUtc())), ' ', false);
}

std::string DateTime::toUtcIsoString() const {
    return format(fieldsAtOffset(seconds(0)), 'T', true);
}
