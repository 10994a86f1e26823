#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/date_time.h"

// Traffic figures of the running server, sent by the core every second: current rates in bytes
// per second and totals in bytes.
struct Statistic {
    std::string id;
    std::optional<std::string> serverName;
    std::optional<std::int64_t> currentDownLink;
    std::optional<std::int64_t> currentUpLink;
    std::optional<std::int64_t> totalDownLink;
    std::optional<std::int64_t> totalUpLink;
    std::optional<DateTime> dateTime;

    // The placeholder that envelopes of other types map to: an empty id that no server has.
    static Statistic placeholder() { return Statistic{}; }
    // Numbers may be any JSON number and are truncated. FormatError/TypeError without a text "id".
    static Statistic fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;

    friend bool operator==(const Statistic&, const Statistic&) = default;
};
