#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

// Statistics of repeated runs that Google Benchmark does not compute itself.
namespace BenchSupport {

// The "min" statistic of repeated runs, beside Google Benchmark's mean and median.
inline double minimum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The "max" statistic of repeated runs.
inline double maximum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The processor time of the whole process so far, every thread's, in milliseconds. Beside the
// wall-clock time of a run pinned to one core that other programs share, it shows what the run
// itself took of that core.
inline double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace BenchSupport
