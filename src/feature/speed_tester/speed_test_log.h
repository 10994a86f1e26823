#pragma once

#include <cstdint>
#include <string>

#include "base/logging/logger.h"
#include "core/model/vpn.h"

// The speed tester's log and the pieces its lines and test rows are made of.
namespace SpeedTestLog {

const Logger& log();
// "<address>:<port>"
std::string endpoint(const Vpn& vpn);
// "<delay> ms"
std::string delayText(std::int64_t delay);

}  // namespace SpeedTestLog
