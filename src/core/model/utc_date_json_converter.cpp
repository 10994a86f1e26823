/*
 * Converts dates between DateTime and ISO-8601 text in JSON. Reading goes from optional or require
 * through fromJson to an IsoReader, which works through the text from left to right. Text without
 * an offset is taken as local time, text with one as time at that offset. Malformed text and a
 * RangeError both leave fromJson as FormatError, which require replaces with one naming the key.
 */
#include "core/model/utc_date_json_converter.h"

#include <cstdint>

#include "base/errors/errors.h"

namespace UtcDateJsonConverter {
namespace {

// Holds a view, so the text must outlive the reader. m_pos is the next unread character and is not
// reset, so one reader serves one read().
class IsoReader {
public:
    explicit IsoReader(std::string_view text) : m_text(text) {}

    DateTime read() {
        DateTime::Fields fields;
        fields.year = readYear();
        // The result is ignored because the separator is optional: 2024-03-05 and 20240305 give
        // the same fields.
        skip('-');
        fields.month = readDigits(2);
        skip('-');
        fields.day = readDigits(2);
        if (atEnd()) {
            return DateTime::local(fields);
        }
        if (!skip('T') && !skip(' ')) {
            fail();
        }
        fields.hour = readDigits(2);
        // Minutes and seconds may be absent. The test consumes nothing, so in "T10+02" the sign is
        // still there for the offset below.
        if (hasMinutes()) {
            skip(':');
            fields.minute = readDigits(2);
            if (hasMinutes()) {
                skip(':');
                fields.second = readDigits(2);
                if (skip('.') || skip(',')) {
                    fields.microsecond = readFraction();
                }
            }
        }
        if (atEnd()) {
            return DateTime::local(fields);
        }
        // One space may stand between the time and its offset.
        skip(' ');
        if (skip('Z') || skip('z')) {
            requireEnd();
            return DateTime::atOffset(fields, std::chrono::seconds(0));
        }
        int sign = 0;
        if (skip('+')) {
            sign = 1;
        } else if (skip('-')) {
            sign = -1;
        } else {
            fail();
        }
        // "+05:30" and "+0530" both give 5 * 3600 + 30 * 60 = 19800 seconds; "-08" has no minutes
        // and gives -28800.
        const int offsetHours = readDigits(2);
        int offsetMinutes = 0;
        if (!atEnd()) {
            skip(':');
            offsetMinutes = readDigits(2);
        }
        requireEnd();
        // Only the offset is range-checked here. The date and time fields go to DateTime as read,
        // and fromJson handles a RangeError from it.
        if (offsetHours > 23 || offsetMinutes > 59) {
            fail();
        }
        return DateTime::atOffset(
            fields, std::chrono::seconds(sign * (offsetHours * 3600 + offsetMinutes * 60)));
    }

private:
    [[noreturn]] static void fail() { throw FormatError("Date is not ISO-8601 text"); }

    bool atEnd() const { return m_pos == m_text.size(); }
    void requireEnd() const {
        if (!atEnd()) {
            fail();
        }
    }
    bool isDigitAt(std::size_t pos) const {
        return pos < m_text.size() && m_text[pos] >= '0' && m_text[pos] <= '9';
    }
    bool skip(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Another two-digit group follows, with or without its ":".
    bool hasMinutes() const {
        const std::size_t pos = m_pos < m_text.size() && m_text[m_pos] == ':' ? m_pos + 1 : m_pos;
        return isDigitAt(pos) && isDigitAt(pos + 1);
    }
    int readDigits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigitAt(m_pos)) {
                fail();
            }
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return value;
    }
    int readYear() {
        int sign = 1;
        if (skip('-')) {
            sign = -1;
        } else {
            skip('+');
        }
        int digits = 0;
        int value = 0;
        // Stopping at six digits keeps the value below 1,000,000, well within int.
        while (isDigitAt(m_pos) && digits < 6) {
            value = value * 10 + (m_text[m_pos++] - '0');
            ++digits;
        }
        // Without separators the year is the digits before the last four of the date.
        if (digits > 4 && !(m_pos < m_text.size() && m_text[m_pos] == '-')) {
            // "20240305" first reads 202403; the next character is no '-', so two digits are given
            // back, leaving the year 2024 and the position at the month.
            const int extra = digits - 4;
            m_pos -= static_cast<std::size_t>(extra);
            for (int i = 0; i < extra; ++i) {
                value /= 10;
            }
            digits = 4;
        }
        if (digits < 4) {
            fail();
        }
        return sign * value;
    }
    int readFraction() {
        int value = 0;
        int digits = 0;
        if (!isDigitAt(m_pos)) {
            fail();
        }
        while (isDigitAt(m_pos)) {
            // Digits past the sixth are consumed but dropped, not rounded: ".1234567" gives 123456
            // microseconds.
            if (digits < 6) {
                value = value * 10 + (m_text[m_pos] - '0');
                ++digits;
            }
            ++m_pos;
        }
        // Pads to microseconds, so ".5" becomes 500000.
        for (; digits < 6; ++digits) {
            value *= 10;
        }
        return value;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

Json toJson(const DateTime& date) {
    return date.toUtcIsoString();
}

Json toJson(const std::optional<DateTime>& date) {
    return date ? toJson(*date) : Json(nullptr);
}

DateTime fromJson(std::string_view text) {
    try {
        return IsoReader(text).read();
    } catch (const RangeError&) {
        throw FormatError("Date is not ISO-8601 text");
    }
}

DateTime require(const Json& object, std::string_view key) {
    // Stands outside the try block, so an error from requireString itself passes through
    // unchanged.
    const std::string text = StrictJson::requireString(object, key);
    try {
        return fromJson(text);
    } catch (const FormatError&) {
        throw FormatError("Key \"" + std::string(key) + "\" is not a date text");
    }
}

std::optional<DateTime> optional(const Json& object, std::string_view key) {
    // Only a value that is not found counts as absent; one that is found but malformed throws from
    // require.
    if (!StrictJson::find(object, key)) {
        return std::nullopt;
    }
    return require(object, key);
}

}  // namespace UtcDateJsonConverter
