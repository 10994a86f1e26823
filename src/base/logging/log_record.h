#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/logging/log_level.h"

// One log record as the record stream delivers it.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string loggerName;                      // "" for the root logger
    std::string message;                         // UTF-8
    std::chrono::system_clock::time_point time;  // microsecond precision or better
    std::uint64_t sequenceNumber = 0;
    std::optional<std::string> error;  // text of the attached error
    std::optional<std::string> stackTrace;
};
