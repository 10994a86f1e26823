#include "platform/core_host/inbound_probe.h"

#include <qcoro/qcorosignal.h>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout) {
    // QCoro's connectToHost waits for success only, so a refused connection would cost the whole
    // time-out; following the state ends at the first answer either way.
    const QDeadlineTimer deadline(timeout);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QString::fromStdString(address)), quint16(port));
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        const std::chrono::milliseconds left(std::max<qint64>(1, deadline.remainingTime()));
        const auto changed = co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
        if (!changed) {
            break;
        }
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return connected;
}

}  // namespace InboundProbe
