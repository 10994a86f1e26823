#pragma once

#include "base/provider/provider.h"
#include "feature/speed_tester/speed_tester_notifier.h"

// Lives for the run: the server-list sync starts its automatic search, and runs keep going while
// no screen watches them.
extern const Provider<SpeedTesterNotifier> speedTesterNotifierProvider;
