/*
 * Obtains a core for this run: `initialize` first tries one that may already listen on a given
 * port, and otherwise asks the native side through the channel to start one on a free port.
 * `m_port` is set only after the handshake was accepted or the start call came back without an
 * error, so a failed attempt leaves it unchanged.
 */
#include "shared_channel/native_app_core.h"

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/utils/integer_text.h"
#include "core/utils/utils.h"
#include "shared_channel/channel_error.h"
#include "shared_channel/core_handshake.h"

namespace {

const Logger& nativeAppCoreLog() {
    return Logger::get("NativeAppCore");
}

// Both ends of the range count: "1" and "65535" are ports, while "0" and "65536" give nullopt.
std::optional<int> parsePort(const std::string& text) {
    const auto port = parseExactInt(text);
    return port && *port >= 1 && *port <= 65535 ? port : std::nullopt;
}

constexpr int maxPortAttempts = 5;

}  // namespace

NativeAppCore::NativeAppCore(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

// Unset and unusable stay distinct: `reuseRunningCore` passes over nullopt silently, but logs a
// text that is not a port.
std::optional<std::string> NativeAppCore::runningCorePortFromEnvironment() {
    if (!qEnvironmentVariableIsSet(portVariable)) {
        return std::nullopt;
    }
    return qEnvironmentVariable(portVariable).toStdString();
}

std::optional<int> NativeAppCore::firstFreeCorePort() {
    const auto port = Utils::lookForOpenPort(Utils::corePorts);
    return port ? std::optional<int>(*port) : std::nullopt;
}

QCoro::Task<void> NativeAppCore::initialize(std::string environment) {
    const bool reused = co_await reuseRunningCore();
    if (reused) {
        co_return;
    }
    // Another program may bind the port found free before the core does, for good or only for
    // the moment its own search looks at it: the search is then asked again, and may give the same
    // port. Any other failure is the core's own.
    for (int attempt = 1;; ++attempt) {
        const auto port = m_dependencies.findFreePort();
        if (!port) {
            throw StateError("No loopback port from " + std::to_string(Utils::corePorts.first) +
                             " to " + std::to_string(Utils::corePorts.last) +
                             " is free for the core");
        }
        // Built anew for each attempt, because the call below moves the map away; `environment` is
        // copied into it, as a later attempt needs it again.
        VpnChannel::Arguments arguments;
        arguments.emplace("port", std::to_string(*port));
        arguments.emplace("directory", m_dependencies.directory);
        if (!m_dependencies.logDirectory.empty()) {
            arguments.emplace("logDirectory", m_dependencies.logDirectory);
        }
        arguments.emplace("environment", environment);
        try {
            co_await m_dependencies.channel.invoke("initializeCore", std::move(arguments));
            m_port = port;
            co_return;
        } catch (const PortBindError& error) {
            // Four failed binds are logged and tried again; the fifth reaches the caller as the
            // PortBindError it is.
            if (attempt == maxPortAttempts) {
                throw;
            }
            nativeAppCoreLog().fine("Port " + std::to_string(*port) +
                                    " was taken before the core bound it (" + error.what() +
                                    "); looking again");
        }
    }
}

QCoro::Task<bool> NativeAppCore::reuseRunningCore() {
    if (!m_dependencies.runningCorePort) {
        co_return false;
    }
    const auto port = parsePort(*m_dependencies.runningCorePort);
    if (!port) {
        nativeAppCoreLog().fine(std::string(portVariable) + " is not a port; starting a core");
        co_return false;
    }
    const auto address = m_dependencies.access.clientAddress(*port);
    // An open port alone does not show whose server it is, so the core is reused only when it
    // accepts this run's token. A refusal or a time-out is no error: `initialize` then starts a
    // core.
    const bool accepted = co_await CoreHandshake::accepts(address, m_dependencies.handshakeTimeout);
    if (!accepted) {
        nativeAppCoreLog().fine("No core of this run answers at " +
                                CoreAccess::loggableAddress(address) + "; starting a core");
        co_return false;
    }
    m_port = port;
    co_return true;
}
