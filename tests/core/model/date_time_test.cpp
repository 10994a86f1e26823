/*
 * Checks how an instant is written as UTC text, read back from ISO forms, and converted to local
 * time and to the units since the epoch. Expected instants are mostly built with utc(), which does
 * not depend on the process zone, while the tests about local time first switch that zone with
 * useTimeZone(). The remaining cases pin rounding, the error types for bad input and the limits of
 * the calendar.
 */
#include "core/model/date_time.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/model/utc_date_json_converter.h"

namespace {

// Each test case runs in its own process, so a case may move the process into another zone.
void useTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; without it a zone that was loaded earlier could stay in
    // effect.
    tzset();
}

DateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    return DateTime::atOffset({y, mo, d, h, mi, s, us}, std::chrono::seconds(0));
}

}  // namespace

// Each row is checked in both directions. 120'000 µs is written as .120, but 120'007 µs needs all
// six digits. Years outside 0 to 9999 carry a sign and six digits, so 10000 becomes +010000 and -1
// becomes -000001.
TEST(UtcDateJsonConverter, WritesUtcWithMillisecondsAndMicrosecondsOnlyWhenNotZero) {
    struct Case {
        DateTime date;
        const char* text;
    } cases[] = {
        {utc(2024, 3, 1, 8, 30), "2024-03-01T08:30:00.000Z"},
        {utc(2024, 3, 1, 8, 30, 5, 120'000), "2024-03-01T08:30:05.120Z"},
        {utc(2024, 3, 1, 8, 30, 5, 120'007), "2024-03-01T08:30:05.120007Z"},
        {utc(1969, 12, 31, 23, 59, 59, 999'999), "1969-12-31T23:59:59.999999Z"},
        {utc(12, 1, 2), "0012-01-02T00:00:00.000Z"},
        {utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
        {utc(-1, 6, 1), "-000001-06-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UtcDateJsonConverter::toJson(c.date), c.text);
        EXPECT_EQ(UtcDateJsonConverter::fromJson(c.text), c.date) << c.text;
    }
    EXPECT_TRUE(UtcDateJsonConverter::toJson(std::optional<DateTime>()).is_null());
}

TEST(UtcDateJsonConverter, ReadsTheIsoForms) {
    useTimeZone("Asia/Tehran");  // +03:30 all year since 2023
    // Digits past the sixth are cut, not rounded: .1234567 gives 123'456 µs. An offset is
    // subtracted to reach UTC, so 12:00+03:30 and 06:30-02 are both 08:30. A bare date is local
    // midnight, which in Tehran is 20:30 UTC on the day before, here 29 February.
    struct Case {
        const char* text;
        DateTime date;
    } cases[] = {
        {"2024-03-01T08:30:00Z", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01 08:30:00.5z", utc(2024, 3, 1, 8, 30, 0, 500'000)},
        {"2024-03-01T08:30:00.1234567Z", utc(2024, 3, 1, 8, 30, 0, 123'456)},
        {"2024-03-01T08:30:00,25Z", utc(2024, 3, 1, 8, 30, 0, 250'000)},
        {"20240301T083000Z", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T12:00:00+03:30", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T12:00:00+0330", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T06:30:00-02", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T08:30 Z", utc(2024, 3, 1, 8, 30)},
        {"+002024-03-01T08:30:00Z", utc(2024, 3, 1, 8, 30)},
        // Without a zone the text is local time.
        {"2024-03-01T12:00:00", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01", utc(2024, 2, 29, 20, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UtcDateJsonConverter::fromJson(c.text), c.date) << c.text;
    }
}

TEST(UtcDateJsonConverter, RejectsWhatIsNoDate) {
    // Near misses of the accepted forms: one-digit fields, a T or a decimal point with nothing
    // after it, a leap day in 2023, hour 24, an offset of 24 hours, a space at either end, and a
    // five-digit year without its sign.
    for (const char* text :
         {"", "yesterday", "2024", "2024-3-1", "2024-03-01T", "2024-03-01T8:30",
          "2024-03-01T08:30:00Q", "2024-03-01T08:30:00.Z", "2024-13-01", "2023-02-29",
          "2024-03-01T24:00:00Z", "2024-03-01T08:60:00Z", "2024-03-01T08:30:00+24:00",
          "2024-03-01T08:30:00Z ", " 2024-03-01", "99999-01-01"}) {
        EXPECT_THROW(UtcDateJsonConverter::fromJson(text), FormatError) << text;
    }
}

TEST(UtcDateJsonConverter, RecordMembersNameTheKey) {
    const Json o =
        Json::parse(R"({"good":"2024-03-01T08:30:00.000Z","bad":"soon","kind":5,"n":null})");
    EXPECT_EQ(UtcDateJsonConverter::require(o, "good"), utc(2024, 3, 1, 8, 30));
    EXPECT_FALSE(UtcDateJsonConverter::optional(o, "n").has_value());
    EXPECT_FALSE(UtcDateJsonConverter::optional(o, "missing").has_value());
    try {
        UtcDateJsonConverter::require(o, "bad");
        // Reached only if require() did not throw, so a missing error fails the test too.
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Key \"bad\" is not a date text");
    }
    // A value of the wrong JSON type is an error even for an optional key; only null or a missing
    // key reads as absent.
    EXPECT_THROW(UtcDateJsonConverter::optional(o, "kind"), TypeError);
    EXPECT_THROW(UtcDateJsonConverter::require(o, "n"), FormatError);
}

TEST(DateTime, LocalNoonInTehranIsWrittenAsUtcAndReadBackAsTheSameInstant) {
    useTimeZone("Asia/Tehran");
    const DateTime noon = DateTime::local({2024, 3, 1, 12, 0, 0, 250'001});
    const Json written = UtcDateJsonConverter::toJson(noon);
    EXPECT_EQ(written, "2024-03-01T08:30:00.250001Z");
    const DateTime read = UtcDateJsonConverter::fromJson(written.get<std::string>());
    EXPECT_EQ(read, noon);
    EXPECT_EQ(read.toLocalString(), "2024-03-01 12:00:00.250001");
    // QTime holds milliseconds, so the last microsecond of 250'001 is lost here, though the text
    // above keeps it.
    EXPECT_EQ(read.toQDateTime().time(), QTime(12, 0, 0, 250));
    EXPECT_EQ(read.toQDateTime().offsetFromUtc(), 3 * 3600 + 1800);
}

TEST(DateTime, KeepsLocalTimeAcrossDaylightSavingChanges) {
    // Tehran kept summer time until 2022: +04:30 in July 2021, +03:30 in January.
    useTimeZone("Asia/Tehran");
    // Noon at +04:30 is 07:30 UTC, in winter at +03:30 it is 08:30, so the offset must come from
    // the date converted and not from today's.
    EXPECT_EQ(DateTime::local({2021, 7, 1, 12}), utc(2021, 7, 1, 7, 30));
    EXPECT_EQ(DateTime::local({2021, 1, 1, 12}), utc(2021, 1, 1, 8, 30));
    EXPECT_EQ(utc(2021, 7, 1, 7, 30).toLocalString(), "2021-07-01 12:00:00.000");
}

TEST(DateTime, DatabaseUnitsRoundTowardThePast) {
    const DateTime before = DateTime::fromMicrosecondsSinceEpoch(-1);
    // One microsecond before the epoch lies in millisecond -1 and second -1. Plain integer
    // division would give 0 for both and move the instant forward.
    EXPECT_EQ(before.millisecondsSinceEpoch(), -1);
    EXPECT_EQ(before.secondsSinceEpoch(), -1);
    const DateTime later = DateTime::fromMicrosecondsSinceEpoch(1'709'281'800'123'456);
    EXPECT_EQ(later.millisecondsSinceEpoch(), 1'709'281'800'123);
    EXPECT_EQ(later.secondsSinceEpoch(), 1'709'281'800);
    EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(1'709'281'800'123).microsecondsSinceEpoch(),
              1'709'281'800'123'000);
    EXPECT_EQ(DateTime::fromSecondsSinceEpoch(1'709'281'800), utc(2024, 3, 1, 8, 30));
    // 1999 ns holds one whole microsecond; the remaining 999 ns are dropped.
    EXPECT_EQ(
        DateTime::fromClock(std::chrono::system_clock::time_point(std::chrono::nanoseconds(1999))),
        DateTime::fromMicrosecondsSinceEpoch(1));
}

TEST(DateTime, ValuesOutsideTheCalendarFailInsteadOfOverflowing) {
    // Multiplying these by 1000 or 1'000'000 to get microseconds would overflow 64 bits, so the
    // range has to be tested before the conversion.
    EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(INT64_MAX), RangeError);
    EXPECT_THROW(DateTime::fromSecondsSinceEpoch(INT64_MIN), RangeError);
    // This count needs no scaling and fits its type, yet it lies some 292'000 years ahead, so the
    // calendar sets the limit here.
    EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(INT64_MAX), RangeError);
    EXPECT_THROW(DateTime::local({2024, 2, 30}), RangeError);
    // 1'000'000 µs would be a full second; it is refused, not carried into the seconds.
    EXPECT_THROW(DateTime::atOffset({2024, 1, 1, 0, 0, 0, 1'000'000}, std::chrono::seconds(0)),
                 RangeError);
}
