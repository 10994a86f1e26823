/*
 * Turns raw counts and delays into the numbers that progress and statuses show, and supplies the
 * fallback address.
 */
#include "feature/speed_tester/speed_test_figures.h"

#include <algorithm>
#include <cmath>

#include "core/assets/constants.h"

namespace SpeedTestFigures {

int percentage(std::size_t part, std::size_t whole, int ceiling) {
    // The whole must not be 0; 2 of 3 gives 67.
    const auto value = std::lround(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
    return static_cast<int>(std::min<long>(value, ceiling));
}

std::optional<double> presentDelay(std::int64_t delay, std::int64_t lowest) {
    return delay >= lowest ? std::optional<double>(static_cast<double>(delay)) : std::nullopt;
}

const Domain& fallbackSite() {
    return Constants::connectionTestUrl().front();
}

}  // namespace SpeedTestFigures
