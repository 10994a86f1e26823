#pragma once

#include <optional>
#include <set>

#include <QtGlobal>

// Ports for the inbounds of the cores this host starts. The core binds them itself, so a port is
// picked by letting the system choose a free one and releasing it again; the host keeps the ports
// it handed out until their core ends, so that cores started at the same time never share one.
class LoopbackPorts final {
public:
    LoopbackPorts() = default;
    Q_DISABLE_COPY_MOVE(LoopbackPorts)

    // A free loopback port that this host does not use yet; nothing when none could be found.
    std::optional<int> take();
    void release(int port) { m_taken.erase(port); }

private:
    std::set<int> m_taken;
};
