#include "platform/core_host/inbound_probe.h"

#include <qcoro/qcoroabstractsocket.h>
#include <QHostAddress>
#include <QTcpSocket>

namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout) {
    QTcpSocket socket;
    auto awaitable = qCoro(socket);
    const QHostAddress host(QString::fromStdString(address));
    const bool connected =
        co_await awaitable.connectToHost(host, quint16(port), QIODevice::ReadWrite, timeout);
    socket.abort();
    co_return connected;
}

}  // namespace InboundProbe
