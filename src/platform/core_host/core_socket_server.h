#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include "base/state/listener_list.h"
#include "shared_channel/message.h"

// The core's local web socket: a server on the loopback address at the core's path. Only a client
// whose address carries this run's token is kept; any other (the start-up probe, a stranger) is
// closed at once. Envelopes go to every kept client, and theirs come back through the listeners.
class CoreSocketServer final : public QObject {
    Q_OBJECT

public:
    explicit CoreSocketServer(std::string token, QObject* parent = nullptr);
    ~CoreSocketServer() override;
    Q_DISABLE_COPY_MOVE(CoreSocketServer)

    // Binds 127.0.0.1 at the port; the system's reason when it cannot.
    bool listen(int port, QString* error);
    int port() const { return m_server.serverPort(); }

    bool hasClients() const { return !m_clients.empty(); }
    void broadcast(const Message& message);

    Subscription listenToMessages(std::function<void(const Message&)> listener) {
        return m_messages.add(std::move(listener));
    }

private:
    void onNewConnection();
    void onClientDisconnected(QWebSocket* client);
    bool admits(const QWebSocket& client) const;

    std::string m_token;
    QWebSocketServer m_server;
    std::vector<QWebSocket*> m_clients;
    ListenerList<Message> m_messages;
};
