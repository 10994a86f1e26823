#pragma once

#include "base/provider/provider.h"
#include "core/utils/lan_address.h"

// The machine's LAN address for the run. Start-up overrides it with
// PlatformFactory::createLanAddress(); tests with FakeLanAddress.
inline const Provider<LanAddress> lanAddressProvider{"lanAddressProvider",
                                                     Provider<LanAddress>::Unimplemented{}};
