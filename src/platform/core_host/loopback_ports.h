#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QtGlobal>

class QTcpSocket;

// Ports for the inbounds of the cores this host starts. The core binds them itself, so a port is
// picked by letting the system choose a free one, which the host then holds bound (not listening)
// until the port is released: the system gives it to no other program meanwhile, not even for a
// connection's own end, while the core, which binds with SO_REUSEADDR, can listen on it. Cores
// started at the same time never share one either.
class LoopbackPorts final {
public:
    LoopbackPorts();
    ~LoopbackPorts();
    Q_DISABLE_COPY_MOVE(LoopbackPorts)

    // A free loopback port, held from now on; nothing when none could be found.
    std::optional<int> take();
    void release(int port);

private:
    std::map<int, std::unique_ptr<QTcpSocket>> m_taken;
};
