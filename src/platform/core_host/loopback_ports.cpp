/*
 * Binds a socket to port 0, reads back the number the system chose and keeps the socket mapped
 * under it; erasing the entry destroys the socket and frees the port.
 */
#include "platform/core_host/loopback_ports.h"

#include <QHostAddress>
#include <QTcpSocket>

LoopbackPorts::LoopbackPorts() = default;

LoopbackPorts::~LoopbackPorts() = default;

std::optional<int> LoopbackPorts::take() {
    auto holder = std::make_unique<QTcpSocket>();
    if (!holder->bind(QHostAddress::LocalHost, 0, QAbstractSocket::ReuseAddressHint)) {
        return std::nullopt;
    }
    const int port = holder->localPort();
    m_taken.emplace(port, std::move(holder));
    return port;
}

void LoopbackPorts::release(int port) {
    m_taken.erase(port);
}
