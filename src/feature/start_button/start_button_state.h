#pragma once

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "feature/start_button/start_button_status.h"

// The start button's visible state, which the button and the tray's menu follow.
struct StartButtonState {
    StartButtonStatus status = StartButtonStatus::idle;
    bool isLoading = false;

    bool operator==(const StartButtonState&) const = default;
};

// The holder of the run's visible state, (idle, false) at first; the start button's logic replaces
// it at every change, and the main tab and the tray's menu follow it. Start-up overrides it with
// the one it made before the container, which the tray follows from the first frame on. UI thread
// only.
extern const Provider<StateController<StartButtonState>> startButtonStateProvider;
