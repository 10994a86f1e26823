#pragma once

#include <functional>

#include "feature/speed_tester/speed_tester_state.h"

// How a part of the speed tester takes part in a run: it reads the shared stop signal
// (`SpeedTesterState::started`) and reports its progress and test line.
struct RunSignals {
    std::function<bool()> started;
    std::function<void(SpeedTesterState::Changes)> change;
};
