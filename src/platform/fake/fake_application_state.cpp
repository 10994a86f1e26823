#include "platform/fake/fake_application_state.h"
