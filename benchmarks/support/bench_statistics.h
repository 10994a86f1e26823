#pragma once

#include <algorithm>
#include <vector>

// Statistics of repeated runs that Google Benchmark does not compute itself.
namespace BenchSupport {

// The "min" statistic of repeated runs, beside Google Benchmark's mean and median.
inline double minimum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

}  // namespace BenchSupport
