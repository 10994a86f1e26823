#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "shared_channel/core_access.h"
#include "shared_channel/vpn_channel.h"

// Starts the native core once per run, before the root view: it reuses a core that already runs
// at the port named by the environment, when that core accepts this run's token, or else takes
// the first free loopback port of the core's range and asks the native side to start the core
// there. Afterwards port() is the port of the core's web socket.
class NativeAppCore final {
public:
    static constexpr const char* portVariable = "skarnelio.websocket.port";

    // The first free port of the core's range, nothing when every port is taken.
    using PortSearch = std::function<std::optional<int>()>;

    struct Dependencies {
        VpnChannel& channel;
        CoreAccess access;
        // The application-support folder, where the core keeps its files.
        std::string directory;
        // The application's log folder, where the core keeps its log (empty: in `directory`).
        std::string logDirectory;
        PortSearch findFreePort;
        // The value of portVariable, when it is set.
        std::optional<std::string> runningCorePort;
        std::chrono::milliseconds handshakeTimeout{3000};
    };

    explicit NativeAppCore(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(NativeAppCore)

    // The value of portVariable in this process's environment.
    static std::optional<std::string> runningCorePortFromEnvironment();
    // The first loopback port from 8001 to 9000 that can be bound now.
    static std::optional<int> firstFreeCorePort();

    // Failures of the native side's start end the start-up, except a port taken by another
    // program between the search and the core's bind (PortBindError), if only for a moment: the
    // search then runs again (a few times).
    // StateError when no port of the range is free.
    QCoro::Task<void> initialize(std::string environment);

    std::optional<int> port() const { return m_port; }
    const std::string& directory() const { return m_dependencies.directory; }
    const std::string& logDirectory() const { return m_dependencies.logDirectory; }
    const CoreAccess& access() const { return m_dependencies.access; }

private:
    QCoro::Task<bool> reuseRunningCore();

    Dependencies m_dependencies;
    std::optional<int> m_port;
};
