/*
 * For every accepted client the relay opens a second socket to the server and joins the two with a
 * pipe in each direction. Bytes are counted as they are read from either side. When one side
 * disconnects the other is closed too, and the client's deletion takes the server socket with it.
 */
#include "support/proxy_core/counting_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

CountingRelay::CountingRelay(int serverPort) : m_serverPort(serverPort) {
    connect(&m_listener, &QTcpServer::newConnection, this, &CountingRelay::onNewConnection);
    m_listener.listen(QHostAddress::LocalHost, 0);
}

void CountingRelay::onNewConnection() {
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* client = m_listener.nextPendingConnection()) {
        ++m_connections;
        auto* server = new QTcpSocket(client);
        // Written while the server's side still connects, the bytes wait in its buffer.
        server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_serverPort));
        const auto pipe = [this](QTcpSocket* from, QTcpSocket* to) {
            // The receiving socket is the connection's context, so the lambda cannot run once that
            // socket is destroyed.
            connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
                const QByteArray data = from->readAll();
                m_bytes += data.size();
                to->write(data);
            });
            // disconnectFromHost() still sends the bytes waiting in the buffer before it closes.
            connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
        };
        pipe(client, server);
        pipe(server, client);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}
