#pragma once

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// The link between a server and the rest of the net, for a test: a TCP relay on 127.0.0.1 and a
// free port to a loopback port (a SOCKS server that a proxy server sends its traffic out through).
// It passes everything until it is told to drop, as a route that loses every packet (connections
// are taken and held, nothing goes either way), or to refuse, as an upstream that resets every
// connection; connections open at the change are treated as new ones would be. It runs on the
// test's event loop.
class UpstreamLink final : public QObject {
public:
    enum class State { passing, dropping, refusing };

    explicit UpstreamLink(int targetPort);
    Q_DISABLE_COPY_MOVE(UpstreamLink)

    int port() const { return m_listener.serverPort(); }
    void setState(State state);

private:
    void onNewConnection();
    void refuse(QTcpSocket* client);

    int m_targetPort;
    State m_state = State::passing;
    QTcpServer m_listener;
};
