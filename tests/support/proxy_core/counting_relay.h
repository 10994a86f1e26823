#pragma once

#include <cstdint>

#include <QObject>
#include <QTcpServer>

// A TCP relay on 127.0.0.1 and a free port to a loopback server's port, in front of the server, so
// that a test sees how many connections reach the server and how many bytes they carry. It runs on
// the test's event loop.
class CountingRelay final : public QObject {
public:
    explicit CountingRelay(int serverPort);
    Q_DISABLE_COPY_MOVE(CountingRelay)

    int port() const { return m_listener.serverPort(); }
    int connections() const { return m_connections; }
    // Both ways together.
    std::int64_t bytes() const { return m_bytes; }

private:
    void onNewConnection();

    int m_serverPort;
    QTcpServer m_listener;
    int m_connections = 0;
    std::int64_t m_bytes = 0;
};
