#pragma once

// Dates in JSON: UTC ISO-8601 text written ("2024-03-01T08:30:00.000Z", microseconds only when not
// zero), ISO-8601 text read. Every record's JSON form goes through here.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"
#include "core/model/date_time.h"

namespace UtcDateJsonConverter {

Json toJson(const DateTime& date);
// JSON null for an absent date.
Json toJson(const std::optional<DateTime>& date);

// Reads "YYYY-MM-DD" with an optional time "THH:MM:SS.ffffff" (or a space for "T"; minutes,
// seconds and fraction optional; the separators "-" and ":" optional; "," for "."; digits below a
// microsecond dropped) and an optional zone "Z", "+HH:MM", "+HHMM" or "+HH". Without a zone the
// time is local time. A year may have a sign and up to six digits. FormatError for any other text
// and for a field outside its range (month 13, 30 February, a year beyond DateTime's range).
DateTime fromJson(std::string_view text);

// The member `key` of a record's JSON object: FormatError when missing or not a date text,
// TypeError when of another kind; the messages name the key.
DateTime require(const Json& object, std::string_view key);
// Absent or null gives nothing.
std::optional<DateTime> optional(const Json& object, std::string_view key);

}  // namespace UtcDateJsonConverter
