#include "core/app/config.h"

#include "base/text/string_hash.h"

void Config::setDeviceId(std::optional<std::string> id) {
    clientId = id ? stringHashText(*id) : std::string(noClientId);
    deviceId = std::move(id);
}
