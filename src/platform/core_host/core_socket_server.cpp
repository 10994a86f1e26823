/*
 * Serves the core's messages over a loopback web socket. Each new connection is checked for path
 * and token; one that fails is closed, the others join the client list. That list is what
 * broadcast() sends to, and it must hold only living sockets, so a client leaves it before its
 * deletion is scheduled. Incoming messages from kept clients go to the registered listeners.
 */
#include "platform/core_host/core_socket_server.h"

#include <algorithm>

#include <QHostAddress>
#include <QUrlQuery>

#include "base/logging/logger.h"
#include "shared_channel/core_access.h"

namespace {

const Logger& coreSocketServerLog() {
    return Logger::get("CoreSocketServer");
}

// Compares in time that does not depend on where the texts differ.
bool sameSecret(const std::string& given, const std::string& expected) {
    // Differing lengths alone make this non-zero: 2 against 3 characters gives 1. The loop always
    // runs over the expected length, with a zero character standing in where the given text is
    // shorter.
    std::size_t difference = given.size() ^ expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char c = i < given.size() ? given[i] : '\0';
        difference |=
            std::size_t(static_cast<unsigned char>(c) ^ static_cast<unsigned char>(expected[i]));
    }
    return difference == 0;
}

}  // namespace

CoreSocketServer::CoreSocketServer(std::string token, QObject* parent)
    : QObject(parent),
      m_token(std::move(token)),
      m_server(QStringLiteral("skarnelio core"), QWebSocketServer::NonSecureMode) {
    connect(&m_server, &QWebSocketServer::newConnection, this, &CoreSocketServer::onNewConnection);
}

CoreSocketServer::~CoreSocketServer() {
    for (QWebSocket* client : m_clients) {
        // Disconnected first, since the abort could otherwise call onClientDisconnected, which
        // erases from the list this loop walks.
        client->disconnect(this);
        client->abort();
        delete client;
    }
}

// The error pointer must not be null, as a failure writes through it untested.
bool CoreSocketServer::listen(int port, QString* error) {
    // The range is tested before the cast, which would turn 65537 into 1; port 0 would let the
    // system choose one.
    if (port < 1 || port > 65535 || !m_server.listen(QHostAddress::LocalHost, quint16(port))) {
        *error = port < 1 || port > 65535 ? QStringLiteral("not a port") : m_server.errorString();
        return false;
    }
    return true;
}

bool CoreSocketServer::admits(const QWebSocket& client) const {
    const QUrl url = client.requestUrl();
    if (url.path() != QLatin1String(CoreAccess::socketPath)) {
        return false;
    }
    const QUrlQuery query(url);
    // queryItemValue gives the same empty text for a missing item as for an empty one, so presence
    // is asked separately.
    if (!query.hasQueryItem(QStringLiteral("token"))) {
        return false;
    }
    return sameSecret(
        query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toStdString(), m_token);
}

void CoreSocketServer::onNewConnection() {
    // Takes every connection pending, as several may be waiting by the time this runs.
    while (QWebSocket* client = m_server.nextPendingConnection()) {
        if (!admits(*client)) {
            coreSocketServerLog().fine("Closed a web-socket client without this run's token");
            client->close(QWebSocketProtocol::CloseCodePolicyViolated);
            client->deleteLater();
            continue;
        }
        client->setMaxAllowedIncomingFrameSize(Message::maxFrameBytes);
        client->setMaxAllowedIncomingMessageSize(Message::maxFrameBytes);
        m_clients.push_back(client);
        connect(client, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            m_messages.notify(Message::fromJsonString(text.toStdString()));
        });
        // A binary frame is not parsed; listeners get a default-constructed message for it.
        connect(client, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray&) { m_messages.notify(Message{}); });
        connect(client, &QWebSocket::disconnected, this,
                [this, client] { onClientDisconnected(client); });
    }
}

void CoreSocketServer::onClientDisconnected(QWebSocket* client) {
    std::erase(m_clients, client);
    // Deleted later, because this runs inside a signal of the client itself.
    client->deleteLater();
}

void CoreSocketServer::broadcast(const Message& message) {
    const auto text = QString::fromStdString(message.toJsonString());
    for (QWebSocket* client : m_clients) {
        client->sendTextMessage(text);
    }
}
