#include "support/proxy_core/upstream_link.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// The far end of a client's connection, a child of the client's socket.
constexpr const char* farEndName = "far end";

}  // namespace

UpstreamLink::UpstreamLink(int targetPort) : m_targetPort(targetPort) {
    connect(&m_listener, &QTcpServer::newConnection, this, &UpstreamLink::onNewConnection);
    m_listener.listen(QHostAddress::LocalHost, 0);
}

void UpstreamLink::setState(State state) {
    m_state = state;
    if (state == State::passing) {
        return;
    }
    for (QTcpSocket* client :
         m_listener.findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (state == State::refusing) {
            refuse(client);
        } else if (auto* far = client->findChild<QTcpSocket*>(QLatin1String(farEndName))) {
            // Bytes already on their way are lost with the rest, and the client is not told.
            far->disconnect();
            delete far;
        }
    }
}

void UpstreamLink::refuse(QTcpSocket* client) {
    // Closed at once, with what was sent unread: the peer sees its connection reset.
    client->abort();
    client->deleteLater();
}

void UpstreamLink::onNewConnection() {
    while (QTcpSocket* client = m_listener.nextPendingConnection()) {
        if (m_state == State::refusing) {
            refuse(client);
            continue;
        }
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // What a dropping link takes is read and thrown away, so nothing is ever answered.
        connect(client, &QTcpSocket::readyRead, client, [client] {
            if (!client->findChild<QTcpSocket*>(QLatin1String(farEndName))) {
                client->readAll();
            }
        });
        if (m_state == State::dropping) {
            continue;
        }
        auto* far = new QTcpSocket(client);
        far->setObjectName(QLatin1String(farEndName));
        // Written while the far side still connects, the bytes wait in its buffer.
        far->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_targetPort));
        connect(client, &QTcpSocket::readyRead, far,
                [client, far] { far->write(client->readAll()); });
        connect(far, &QTcpSocket::readyRead, client,
                [client, far] { client->write(far->readAll()); });
        connect(far, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, far, [far] { far->disconnectFromHost(); });
    }
}
