#include "feature/start_button/start_button_state.h"

StateController<StartButtonState>& StartButtonState::globalState() {
    static StateController<StartButtonState> holder{StartButtonState{}};
    return holder;
}
