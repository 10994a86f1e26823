#include "platform/core_host/loopback_ports.h"

#include <QHostAddress>
#include <QTcpServer>

std::optional<int> LoopbackPorts::take() {
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            return std::nullopt;
        }
        const int port = probe.serverPort();
        if (m_taken.insert(port).second) {
            return port;
        }
    }
    return std::nullopt;
}
