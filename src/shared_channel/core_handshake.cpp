#include "shared_channel/core_handshake.h"

#include <qcoro/qcorowebsocket.h>
#include <QDeadlineTimer>
#include <QUrl>
#include <QtWebSockets/QWebSocket>

namespace CoreHandshake {

QCoro::Task<bool> accepts(std::string address, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    QWebSocket socket;
    const bool opened = co_await qCoro(socket).open(QUrl(QString::fromStdString(address)), timeout);
    if (!opened || socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        co_return false;
    }
    const auto left = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    const auto roundTrip = co_await qCoro(socket).ping(QByteArray("handshake"), left);
    const bool accepted =
        roundTrip.has_value() && socket.state() == QAbstractSocket::ConnectedState;
    socket.close();
    co_return accepted;
}

}  // namespace CoreHandshake
