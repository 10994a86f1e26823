#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

// The colour sweep over the product name: it crosses the name at 200 ms per character, then the
// name rests 1 s in its own colour before the next sweep. The position of the sweep across the
// name, 0 to 1, `elapsed` after the first began; none while the name rests.
inline std::optional<double> colorSweepPosition(std::chrono::milliseconds elapsed, int characters) {
    constexpr std::chrono::milliseconds perCharacter{200};
    constexpr std::chrono::milliseconds rest{1000};
    const auto sweep = perCharacter * std::max(characters, 1);
    const auto within = elapsed.count() < 0 ? elapsed.zero() : elapsed % (sweep + rest);
    if (within >= sweep) {
        return std::nullopt;
    }
    return static_cast<double>(within.count()) / static_cast<double>(sweep.count());
}
