#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/json/strict_json.h"
#include "support/proxy_core/child_process.h"

// The proxy core the application runs (Debian's v2ray), for tests that check what it accepts and
// route real traffic through it, with the geo data generated in the build tree.
namespace V2RayCore {

struct CheckResult {
    bool accepted = false;
    // What the core printed, for failure messages and for the reason of a refusal.
    std::string output;
};

// `v2ray -test` on the configuration text.
CheckResult check(const std::string& configuration);

// A running core with the configuration; stopped when the pointer goes.
std::unique_ptr<ChildProcess> start(const std::string& configuration);

// A core on 127.0.0.1 serving VMess to the user id on the port, over the stream settings when there
// are any, and sending everything out directly: the server end of a loopback connection.
std::unique_ptr<ChildProcess> startVmessServer(std::uint16_t port, const std::string& userId,
                                               const Json& stream = nullptr);

}  // namespace V2RayCore
