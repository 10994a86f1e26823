#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"

// The outcome of one delay measurement through the core: the size of the fetched response and the
// delay in milliseconds; a delay below 0 means the request failed.
struct MeasurementResult {
    std::int64_t size = -1;
    std::int64_t delay = -1;

    static MeasurementResult failed() { return MeasurementResult{}; }
    // Base64, then UTF-8, then a JSON object with numeric "size" and "delay" (truncated). Anything
    // that does not decode gives the failed result; this never throws.
    static MeasurementResult fromEncodedString(std::string_view text);
    Json toJson() const;
    std::string toEncodedString() const;

    friend bool operator==(const MeasurementResult&, const MeasurementResult&) = default;
};
