#include "core/network/tcp_connect.h"

#include <algorithm>

#include <qcoro/qcorosignal.h>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace TcpConnect {

QCoro::Task<bool> opens(std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    // QCoro's connectToHost waits for success only, so a refused connection would cost the whole
    // time-out; following the state ends at the first answer either way.
    const QDeadlineTimer deadline(timeout);
    QTcpSocket socket;
    socket.connectToHost(QString::fromStdString(host), port);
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

}  // namespace TcpConnect
