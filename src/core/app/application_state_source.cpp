#include "core/app/application_state_source.h"
