/*
 * Builds the run's starting configuration and later derives the client id from the device id.
 */
#include "core/app/config.h"

#include "base/text/string_hash.h"

Config Config::forBuild(bool developmentBuild, std::string_view developerAccessCode,
                        std::string apiBaseUrl) {
    Config config;
    config.apiBaseUrl = std::move(apiBaseUrl);
    config.debugPortalUnlocked = developmentBuild && developerAccessCode.empty();
    return config;
}

void Config::setDeviceId(std::optional<std::string> id) {
    // The hash must be taken before the next line moves `id` away.
    clientId = id ? stringHashText(*id) : std::string(noClientId);
    deviceId = std::move(id);
}
