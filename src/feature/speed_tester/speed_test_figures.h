#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/model/domain.h"

// The figures the speed tester's runs share.
namespace SpeedTestFigures {

// part × 100 / whole to the nearest integer, at most `ceiling`.
int percentage(std::size_t part, std::size_t whole, int ceiling);
// The delay as a status holds it: absent below `lowest`.
std::optional<double> presentDelay(std::int64_t delay, std::int64_t lowest);
// The address every test falls back to: the first connectivity-check address.
const Domain& fallbackSite();

}  // namespace SpeedTestFigures
