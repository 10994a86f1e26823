#include <charconv>
#include <cmath>

#include "core/model/vpn_status.h"

namespace {

std::string fixed(double value, int decimals) {
    char buffer[400];  // room for the largest double in fixed notation
    // to_chars, unlike printf, ignores the process locale: the speed reads "12.50" everywhere.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return end.ec == std::errc() ? std::string(buffer, end.ptr) : std::string("N/A");
}

std::string milliseconds(double delay) {
    // std::round takes halves away from zero; + 0.0 turns a rounded -0 into 0.
    return fixed(std::round(delay) + 0.0, 0) + " ms";
}

}  // namespace

std::string VpnStatus::speedDisplay() const {
    if (speed != 0) {
        return fixed(speed, 2) + " Mps";
    }
    if (yourSpeed && *yourSpeed != 0) {
        return milliseconds(*yourSpeed);
    }
    return "N/A";
}

std::string VpnStatus::yourSpeedMS() const {
    return yourSpeed ? milliseconds(*yourSpeed) : std::string("N/A");
}
