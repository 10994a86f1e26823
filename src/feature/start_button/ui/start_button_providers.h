#pragma once

#include "base/provider/provider.h"
#include "feature/start_button/start_button_notifier.h"

// The start button's logic for the run, over the connection, the current server, the settings,
// the speed tester's search and the ad service (skipped where the run has none). In VPN mode
// without administrator rights it asks in the window of the press whether to use proxy mode.
extern const Provider<StartButtonNotifier> startButtonNotifier;
