/*
 * Defines the provider, whose factory builds the state holder from a default StartButtonState.
 */
#include "feature/start_button/start_button_state.h"

const Provider<StateController<StartButtonState>> startButtonStateProvider{
    "startButtonStateProvider", [](ProviderContainer&) {
        return std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    }};
