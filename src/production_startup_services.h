#pragma once

#include <memory>

#include "startup_services.h"

// The services of this platform, with the keys and addresses of the build settings, and the links
// of the instance that `main` claimed.
StartupServices productionStartupServices(std::shared_ptr<AppLinks> appLinks);
