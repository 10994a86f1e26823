/*
 * Writes the log level as its lower-case text; a default record gives {"loglevel":"none"}, so the
 * level is stated even when nobody chose one.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/model/v2ray/log_level.h"
#include "core/model/v2ray/record.h"

namespace V2Ray {

// The core's own log.
struct Log {
    LogLevel loglevel = LogLevel::none;

    bool operator==(const Log&) const = default;
    static constexpr std::string_view recordName = "Log";
    static constexpr auto fields() { return std::tuple{field("loglevel", &Log::loglevel)}; }
};

}  // namespace V2Ray
