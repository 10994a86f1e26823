/*
 * Derives a relative time and a one-hour check from one optional timestamp; without a timestamp
 * they give no text and false.
 */
#include "feature/home/servers/last_server_search.h"

#include "l10n/display_format.h"

namespace {

std::chrono::system_clock::time_point at(std::int64_t milliseconds) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(milliseconds));
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> LastServerSearch::countedFrom() const {
    if (!milliseconds) {
        return std::nullopt;
    }
    // A search stored at 10,000 ms counts from 11,000 ms.
    return at(*milliseconds) + std::chrono::seconds(1);
}

std::optional<QString> LastServerSearch::ago(std::chrono::system_clock::time_point now,
                                             const DisplayFormat& format) const {
    const auto from = countedFrom();
    if (!from) {
        return std::nullopt;
    }
    return format.relativeTime(*from, now);
}

bool LastServerSearch::lessThanOneHourAgo(std::chrono::system_clock::time_point now) const {
    // Measured from the stored time itself, without the extra second. The comparison is strict:
    // exactly one hour later it is already false.
    return milliseconds && at(*milliseconds) + std::chrono::hours(1) > now;
}
