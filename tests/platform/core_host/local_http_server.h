#pragma once

#include <QByteArray>
#include <QTcpServer>

// A web server on a free loopback port for the tests: it answers every request with the body, or,
// when silent, accepts connections and never answers.
class LocalHttpServer final : public QObject {
    Q_OBJECT

public:
    explicit LocalHttpServer(QByteArray body, bool silent = false);

    int port() const { return m_server.serverPort(); }
    QByteArray url(const char* path = "/page") const;
    const QByteArray& body() const { return m_body; }
    int requests() const { return m_requests; }

private:
    void onNewConnection();

    QByteArray m_body;
    bool m_silent;
    int m_requests = 0;
    QTcpServer m_server;
};
