/*
 * Serves one fixed body over HTTP on loopback, or in silent mode accepts connections and never
 * replies. Each socket carries its own request text and answered flag as properties, while the
 * request count is shared by the whole server.
 */
#include "local_http_server.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(QByteArray body, bool silent)
    : m_body(std::move(body)), m_silent(silent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port, which url() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QByteArray LocalHttpServer::url(const char* path) const {
    return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

void LocalHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (m_silent) {
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray request =
                socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            // Headers may arrive in pieces, so nothing is sent before the blank line; the flag
            // stops later bytes from being answered twice.
            if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            ++m_requests;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                "Content-Length: " +
                QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            socket->disconnectFromHost();
        });
    }
}
