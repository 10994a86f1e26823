/*
 * Finds where a trailing checksum line starts by looking for a known file name and counting the
 * hex digits before it.
 */
#include "feature/geo_data/geo_dat_footer.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 2> markers{"  dlc.dat", "  geoip.dat"};
constexpr std::size_t sha256Digits = 64;
constexpr std::size_t md5Digits = 32;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The hex digits right before `end`, counted up to `limit`.
std::size_t hexRunBefore(std::string_view data, std::size_t end, std::size_t limit) {
    std::size_t run = 0;
    // The check against `end` stops the count at the start of the data, before the index could
    // fall below 0.
    while (run < limit && run < end && isHexDigit(data[end - run - 1])) {
        ++run;
    }
    return run;
}

}  // namespace

std::size_t GeoDatFooter::contentLength(std::string_view data) {
    for (const std::string_view marker : markers) {
        const std::size_t at = data.rfind(marker);
        if (at == std::string_view::npos) {
            continue;
        }
        // With the marker at 1064, a run of 64 gives 1000; a run of 40 gives 1032, leaving 8
        // digits as content.
        const std::size_t run = hexRunBefore(data, at, sha256Digits);
        if (run == sha256Digits) {
            return at - sha256Digits;
        }
        if (run >= md5Digits) {
            return at - md5Digits;
        }
    }
    return data.size();
}
