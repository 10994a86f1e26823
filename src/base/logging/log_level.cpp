/*
 * Translates log levels to names and back by searching one table in both directions, so a level
 * added there is known to both functions.
 */
#include "base/logging/log_level.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<LogLevel, std::string_view>, 10> levelNames{{
    {LogLevel::All, "ALL"},
    {LogLevel::Finest, "FINEST"},
    {LogLevel::Finer, "FINER"},
    {LogLevel::Fine, "FINE"},
    {LogLevel::Config, "CONFIG"},
    {LogLevel::Info, "INFO"},
    {LogLevel::Warning, "WARNING"},
    {LogLevel::Severe, "SEVERE"},
    {LogLevel::Shout, "SHOUT"},
    {LogLevel::Off, "OFF"},
}};

}  // namespace

std::string_view toString(LogLevel level) noexcept {
    for (const auto& [value, name] : levelNames) {
        if (value == level) {
            return name;
        }
    }
    // Reached by a number cast to LogLevel that has no table entry, such as 850.
    return "UNKNOWN";
}

// The match is exact, case included: "FINE" is found, "fine" gives nothing.
std::optional<LogLevel> logLevelFromString(std::string_view name) noexcept {
    for (const auto& [value, levelName] : levelNames) {
        if (levelName == name) {
            return value;
        }
    }
    return std::nullopt;
}
