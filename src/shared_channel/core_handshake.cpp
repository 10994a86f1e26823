#include "shared_channel/core_handshake.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorowebsocket.h>
#include <QDeadlineTimer>
#include <QUrl>
#include <QtWebSockets/QWebSocket>

namespace CoreHandshake {

QCoro::Task<bool> accepts(std::string address, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    const auto left = [&deadline] {
        return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    };
    QWebSocket socket;
    socket.open(QUrl(QString::fromStdString(address)));
    // Follow the state rather than wait for success alone, so that a refused connection ends the
    // wait at once.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        const auto changed = co_await qCoro(&socket, &QWebSocket::stateChanged, left());
        if (!changed) {
            break;
        }
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        co_return false;
    }
    // A core that refuses the token closes the socket before any pong.
    auto awaitable = qCoro(socket);
    const QByteArray payload("handshake");
    const auto roundTrip = co_await awaitable.ping(payload, left());
    const bool accepted =
        roundTrip.has_value() && socket.state() == QAbstractSocket::ConnectedState;
    socket.close();
    co_return accepted;
}

}  // namespace CoreHandshake
