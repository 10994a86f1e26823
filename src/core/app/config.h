#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/logging/log_level.h"
#include "base/provider/provider.h"
#include "core/app/environment.h"

// The environment configuration of the run: made by main, completed by start-up (the client and
// device ids) and left alone afterwards.
struct Config {
    // The client id of a device that reports no id.
    static constexpr const char* noClientId = "clientID";

    LogLevel logLevel = LogLevel::All;
    Environment environment = Environment::production;
    // Base address of the account service (scheme and host).
    std::string apiBaseUrl;
    bool debugPortalUnlocked = false;
    // The owner value of the user's own servers: the decimal string hash of the device id.
    std::string clientId = noClientId;
    std::optional<std::string> deviceId = std::string(noClientId);

    // What main starts from. A development build (its settings generated, no developer access
    // code) opens the developer page without a code; any build with a code needs it typed.
    static Config forBuild(bool developmentBuild, std::string_view developerAccessCode,
                           std::string apiBaseUrl);

    // Sets the client id from the device id, as start-up does once it has read the id.
    void setDeviceId(std::optional<std::string> id);

    bool operator==(const Config&) const = default;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<Config> configProvider{"configProvider", Provider<Config>::Unimplemented{}};
