#pragma once

#include <optional>
#include <string_view>

// Levels of log records, lowest first. A logger passes a record on when its level is at least the
// root level.
enum class LogLevel : int {
    All = 0,
    Finest = 300,
    Finer = 400,
    Fine = 500,
    Config = 700,
    Info = 800,
    Warning = 900,
    Severe = 1000,
    Shout = 1200,
    Off = 2000,
};

// "FINE", "SEVERE", ...
std::string_view toString(LogLevel level) noexcept;
std::optional<LogLevel> logLevelFromString(std::string_view name) noexcept;
