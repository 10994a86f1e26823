#pragma once

#include <cstdint>

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

// A web server on 127.0.0.1 that answers every request with 200 and the same body. It serves from
// the test's event loop.
class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    explicit LocalHttpServer(QByteArray body);
    std::uint16_t port() const { return m_server.serverPort(); }
    int requestCount() const { return m_requests; }

private Q_SLOTS:
    void onNewConnection();

private:
    QTcpServer m_server;
    QByteArray m_body;
    int m_requests = 0;
};
