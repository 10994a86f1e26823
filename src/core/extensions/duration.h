#pragma once

#include <chrono>
#include <string>

namespace DurationUtils {

// Hours, minutes and seconds joined by ":", minutes and seconds two digits each, the fraction of a
// second dropped, padded on the left with "0" to at least eight characters: "00:05:03",
// "100:00:00".
std::string formatHms(std::chrono::microseconds duration);

}  // namespace DurationUtils
