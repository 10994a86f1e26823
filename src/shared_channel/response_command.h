#pragma once

#include <string>
#include <string_view>

#include "base/json/strict_json.h"
#include "core/model/enum_names.h"

// The member names are the wire names.
enum class ResponseCommandType { measurement, unknown };

constexpr EnumDescription<2> describeEnum(ResponseCommandType) {
    return {"ResponseCommandType", {"measurement", "unknown"}};
}

// The core's answer to a command started over the method channel (a measurement); `result` is
// the encoded outcome.
struct ResponseCommand {
    std::string id;
    ResponseCommandType type = ResponseCommandType::unknown;
    std::string result;

    // The placeholder that envelopes of other types map to.
    static ResponseCommand placeholder() { return ResponseCommand{}; }
    // FormatError/TypeError when "id", "type" or "result" is missing, not a text, or the type
    // unknown.
    static ResponseCommand fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;

    friend bool operator==(const ResponseCommand&, const ResponseCommand&) = default;
};
