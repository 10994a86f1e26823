#include "platform/core_host/inbound_probe.h"

#include <qcoro/qcoroabstractsocket.h>
#include <QHostAddress>
#include <QTcpSocket>

namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout) {
    QTcpSocket socket;
    const bool connected =
        co_await qCoro(socket).connectToHost(QHostAddress(QString::fromStdString(address)),
                                             quint16(port), QIODevice::ReadWrite, timeout);
    socket.abort();
    co_return connected;
}

}  // namespace InboundProbe
