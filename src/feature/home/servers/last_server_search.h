#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

class DisplayFormat;

// When the last best-server search ran, as the servers tab shows it. The search stores its time
// in milliseconds since the epoch; none when it never ran.
struct LastServerSearch {
    std::optional<std::int64_t> milliseconds;

    // The time "ago" counts from: one second after the search's.
    std::optional<std::chrono::system_clock::time_point> countedFrom() const;
    // How long ago it ran ("5 minutes ago") in the language of `format`, counted from one second
    // after it.
    std::optional<QString> ago(std::chrono::system_clock::time_point now,
                               const DisplayFormat& format) const;
    // It ran within the last hour.
    bool lessThanOneHourAgo(std::chrono::system_clock::time_point now) const;
};
