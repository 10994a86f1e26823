#pragma once

#include "startup_services.h"

// The services of this platform, with the keys and addresses of the build settings.
StartupServices productionStartupServices();
