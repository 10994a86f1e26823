#pragma once

#include <string>
#include <vector>

#include "base/provider/provider.h"

// Where the free server list is published and the keys that open it: build settings, which
// start-up supplies.
struct ServerListSource {
    // Addresses of the list, tried in order.
    std::vector<std::string> mirrors;
    // Key of the list's outer layer and key of its entries.
    std::string listKey;
    std::string entryKey;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<ServerListSource> serverListSourceProvider{
    "serverListSourceProvider", Provider<ServerListSource>::Unimplemented{}};
