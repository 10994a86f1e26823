#include "shared_channel/core_handshake.h"

#include <qcoro/qcorowebsocket.h>
#include <QDeadlineTimer>
#include <QUrl>
#include <QtWebSockets/QWebSocket>

namespace CoreHandshake {

QCoro::Task<bool> accepts(std::string address, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    QWebSocket socket;
    auto awaitable = qCoro(socket);
    const QUrl url(QString::fromStdString(address));
    const bool opened = co_await awaitable.open(url, timeout);
    if (!opened || socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        co_return false;
    }
    const auto left = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    const QByteArray payload("handshake");
    const auto roundTrip = co_await awaitable.ping(payload, left);
    const bool accepted =
        roundTrip.has_value() && socket.state() == QAbstractSocket::ConnectedState;
    socket.close();
    co_return accepted;
}

}  // namespace CoreHandshake
