/*
 * Sockets are served from the event loop: bytes gather until the blank line that ends a request
 * head, then the fixed body goes out and the connection closes. The state of a connection is kept
 * in dynamic properties on its socket, so it goes when the socket is deleted.
 */
#include "support/proxy_core/local_http_server.h"

#include <stdexcept>

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(QByteArray body) : m_body(std::move(body)) {
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the local web server cannot listen");
    }
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

void LocalHttpServer::onNewConnection() {
    // Several clients may be waiting behind one signal.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray received =
                socket->property("received").toByteArray() + socket->readAll();
            socket->setProperty("received", received);
            // A head split over two packets waits here for its end, and bytes that arrive after
            // the reply, such as a request body, neither get a second reply nor raise the count.
            if (!received.contains("\r\n\r\n") || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            ++m_requests;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                "Content-Length: " +
                QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            // The reply still in the write buffer is sent before the connection closes.
            socket->disconnectFromHost();
        });
    }
}
