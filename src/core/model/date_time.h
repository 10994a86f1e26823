#pragma once

// The date of every record: an instant with microsecond precision, shown in the local time zone.
//
// Records keep instants, not wall-clock fields, so a date read as UTC text and one made from the
// local clock compare equal when they name the same moment, and nothing is lost around daylight
// saving changes. Local time is what the instant looks like here (toQDateTime, toLocalString);
// UTC is what it looks like in JSON (UtcDateJsonConverter). The database keeps whole seconds or
// milliseconds (secondsSinceEpoch, millisecondsSinceEpoch), rounded toward the past.
//
// Dates lie in the years -32000 to 32000; the factories fail with a RangeError outside them.

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include <QDateTime>

class DateTime final {
public:
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

    // Calendar fields of a wall-clock time (proleptic Gregorian calendar).
    struct Fields {
        int year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int microsecond = 0;
    };

    // The Unix epoch.
    constexpr DateTime() = default;
    // From the clock; what lies below a microsecond is dropped.
    static DateTime fromClock(std::chrono::system_clock::time_point time);

    static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t milliseconds);
    static DateTime fromSecondsSinceEpoch(std::int64_t seconds);

    // The instant whose wall-clock time in the local zone is the given one. RangeError for fields
    // outside their calendar range (month 13, 30 February, minute 60).
    static DateTime local(const Fields& fields);
    // The same for a wall-clock time at a fixed offset from UTC (zero for UTC itself).
    static DateTime atOffset(const Fields& fields, std::chrono::seconds offsetFromUtc);

    constexpr TimePoint instant() const { return m_instant; }
    std::int64_t microsecondsSinceEpoch() const { return m_instant.time_since_epoch().count(); }
    std::int64_t millisecondsSinceEpoch() const;
    std::int64_t secondsSinceEpoch() const;

    // The wall-clock time of the instant at a fixed offset from UTC.
    Fields fieldsAtOffset(std::chrono::seconds offsetFromUtc) const;
    // Local time, to the millisecond (what Qt keeps).
    QDateTime toQDateTime() const;
    // "2024-03-01 12:00:00.000" in local time; six digits of fraction when the microseconds are
    // not zero. The text form of the records.
    std::string toLocalString() const;
    // "2024-03-01T08:30:00.000Z": UTC, milliseconds always, microseconds when not zero; years
    // outside 0 to 9999 as a sign and six digits.
    std::string toUtcIsoString() const;

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(TimePoint instant) : m_instant(instant) {}

    TimePoint m_instant{};
};

// The text form of records (found by argument-dependent lookup).
inline std::string toString(const DateTime& date) {
    return date.toLocalString();
}

template <>
struct std::hash<DateTime> {
    std::size_t operator()(const DateTime& date) const noexcept {
        return std::hash<std::int64_t>()(date.microsecondsSinceEpoch());
    }
};
