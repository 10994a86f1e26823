#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "core/model/date_time.h"
#include "core/model/enum_names.h"

// The kinds of web-socket envelopes, in wire order; the member names are the wire names.
enum class MessageType { statistic, variable, command, response, unknown };

constexpr EnumDescription<5> describeEnum(MessageType) {
    return {"MessageType", {"statistic", "variable", "command", "response", "unknown"}};
}

// The envelope of every web-socket frame: a JSON object with the type, the payload as base64 of a
// JSON text, and the time it was made.
struct Message {
    // The largest incoming frame either end of the socket reads; a larger one closes the
    // connection. Real frames (settings, statistics, measurement results) stay below a few KiB.
    static constexpr std::size_t maxFrameBytes = 1024 * 1024;

    MessageType type = MessageType::unknown;
    std::optional<std::string> data;
    std::optional<DateTime> dateTime;

    // A "variable" envelope around the map, stamped with the clock's time.
    static Message withMapData(const Json& map, const Clock& clock);
    // Decodes an incoming frame. Anything that is not a well-formed envelope becomes the unknown
    // envelope without data or time (also a text longer than maxFrameBytes); this never throws.
    static Message fromJsonString(std::string_view text);

    Json toJson() const;
    std::string toJsonString() const;
    // The payload text; FormatError when there is none or it is malformed.
    std::string dataToString() const;
    // The payload object; FormatError/TypeError when it is absent or not a JSON object.
    Json dataToMap() const;
    // The data is shown by its length only: it can hold credentials.
    // The data is shown by its length only: it can hold credentials.
    std::string toString() const;

    friend bool operator==(const Message&, const Message&) = default;
};
