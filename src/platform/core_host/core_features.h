#pragma once

#include <optional>
#include <string>

#include "base/json/strict_json.h"

// What the proxy core we run (v2ray 4.34) cannot do. It fails outright on some of these (unknown
// transports, outbound protocols and ciphers) and silently ignores others: a REALITY outbound
// would go out without any encryption. A configuration that uses any of them is refused by name
// before a core starts.
namespace CoreFeatures {

// The reason to refuse the configuration, naming the feature the core lacks (the first outbound
// that needs one decides); nothing when the core supports everything it uses.
std::optional<std::string> refusal(const Json& configuration);

// Why this core cannot run a stored server (the JSON text of its specification), as a start would
// be refused; nothing when it can, or when the specification does not build (the import has
// already said so).
std::optional<std::string> serverRefusal(const std::string& specificationText);

}  // namespace CoreFeatures
