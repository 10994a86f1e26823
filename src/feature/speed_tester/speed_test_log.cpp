/*
 * Gives the speed tester one named logger and uniform text for servers and delays.
 */
#include "feature/speed_tester/speed_test_log.h"

namespace SpeedTestLog {

const Logger& log() {
    return Logger::get("SpeedTester");
}

std::string endpoint(const Vpn& vpn) {
    return vpn.ip + ":" + std::to_string(vpn.port);
}

std::string delayText(std::int64_t delay) {
    return std::to_string(delay) + " ms";
}

}  // namespace SpeedTestLog
