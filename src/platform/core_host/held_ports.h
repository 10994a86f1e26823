#pragma once

#include <optional>
#include <vector>

#include "platform/core_host/core_configuration.h"

// Whether the ports a core is about to listen on are free.
namespace HeldPorts {

// The first port that cannot be bound at its address because something listens there already;
// nothing when every one is free. An address that is no IP address is left to the core.
std::optional<int> first(const std::vector<CoreConfiguration::Endpoint>& endpoints);

}  // namespace HeldPorts
