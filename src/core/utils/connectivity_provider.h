#pragma once

#include "base/provider/provider.h"
#include "core/utils/connectivity.h"

// The system's view of the network for the run. Start-up overrides it with
// PlatformFactory::createConnectivity(); tests with FakeConnectivity.
inline const Provider<Connectivity> connectivityProvider{"connectivityProvider",
                                                         Provider<Connectivity>::Unimplemented{}};
