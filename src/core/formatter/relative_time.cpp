/*
 * Words an elapsed time by testing ever larger limits in turn, each branch relying on the earlier
 * ones having returned. Counts are integer divisions and so round down, with a month taken as 30
 * days and a year as 365: 364 days reads "12 months ago".
 */
#include "core/formatter/relative_time.h"

namespace RelativeTime {

std::string since(std::chrono::system_clock::time_point then,
                  std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(now - then).count();
    const auto count = [](long long value, const char* unit) {
        // The singular is needed for 90 to 119 minutes, where 5400 / 3600 gives "1 hour ago"; the
        // other units start counting at 2.
        return std::to_string(value) + " " + unit + (value == 1 ? "" : "s") + " ago";
    };
    if (seconds < 60) {
        return "a moment ago";
    }
    if (seconds < 45 * 60) {
        return seconds < 120 ? "a minute ago" : count(seconds / 60, "minute");
    }
    if (seconds < 24 * 3600) {
        return seconds < 90 * 60 ? "about an hour ago" : count(seconds / 3600, "hour");
    }
    if (seconds < 30LL * 86400) {
        return seconds < 2 * 86400 ? "a day ago" : count(seconds / 86400, "day");
    }
    if (seconds < 365LL * 86400) {
        return seconds < 60LL * 86400 ? "about a month ago"
                                      : count(seconds / (30 * 86400), "month");
    }
    return seconds < 2 * 365LL * 86400 ? "about a year ago"
                                       : count(seconds / (365 * 86400), "year");
}

}  // namespace RelativeTime
