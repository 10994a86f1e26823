/*
 * Cuts the duration to whole seconds first, then takes the sign off so that division and remainder
 * work on a magnitude: -65.9 seconds becomes "-00:01:05", and -0.5 seconds "00:00:00" without a
 * sign.
 */
#include "core/extensions/duration.h"

#include <cstdio>
#include <cstdlib>

namespace DurationUtils {

std::string formatHms(std::chrono::microseconds duration) {
    const long long totalSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const long long seconds = std::llabs(totalSeconds);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", totalSeconds < 0 ? "-" : "",
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buffer;
}

}  // namespace DurationUtils
