#include "feature/home/servers/last_server_search.h"

#include "core/formatter/relative_time.h"

namespace {

std::chrono::system_clock::time_point at(std::int64_t milliseconds) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(milliseconds));
}

}  // namespace

std::optional<std::string> LastServerSearch::ago(std::chrono::system_clock::time_point now) const {
    if (!milliseconds) {
        return std::nullopt;
    }
    return RelativeTime::since(at(*milliseconds) + std::chrono::seconds(1), now);
}

bool LastServerSearch::lessThanOneHourAgo(std::chrono::system_clock::time_point now) const {
    return milliseconds && at(*milliseconds) + std::chrono::hours(1) > now;
}
