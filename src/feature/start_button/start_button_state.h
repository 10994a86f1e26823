#pragma once

#include "base/state/state_notifier.h"
#include "feature/start_button/start_button_status.h"

// The start button's visible state, which the button and the tray's menu follow.
struct StartButtonState {
    StartButtonStatus status = StartButtonStatus::idle;
    bool isLoading = false;

    bool operator==(const StartButtonState&) const = default;

    // The process-wide holder of the visible state, (idle, false) at first use; the start button's
    // logic replaces it at every change and its listeners hear of it. UI thread only.
    static StateController<StartButtonState>& globalState();
};
