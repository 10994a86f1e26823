#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include <QString>

// A hostile HTTP/1.1 server on 127.0.0.1 and a free port, on a thread of its own so that it keeps
// sending while the test's event loop is busy: it answers every connection with a 200 head and a
// chunked body that never ends, chunks of the given size as fast as the client takes them (with
// no chunk size, it sends the head and then nothing). It tells whether the client closed the
// connection. It stops by itself after a minute at the latest, and with its destructor.
class EndlessReplyServer final {
public:
    explicit EndlessReplyServer(std::size_t chunkBytes);
    ~EndlessReplyServer();
    EndlessReplyServer(const EndlessReplyServer&) = delete;
    EndlessReplyServer& operator=(const EndlessReplyServer&) = delete;

    QString url() const;
    // A request came and its head went out.
    bool answered() const { return m_answered; }
    // The client closed the connection it was sent on.
    bool clientClosed() const { return m_clientClosed; }
    std::size_t bytesSent() const { return m_sent; }

private:
    void serve();

    std::size_t m_chunkBytes;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<std::size_t> m_sent{0};
    std::thread m_thread;
};
