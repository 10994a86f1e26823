#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include <QString>

// A hostile HTTP/1.1 server on 127.0.0.1 and a free port, on a thread of its own so that it keeps
// sending while the test's event loop is busy: it answers every connection with a 200 head and a
// chunked body that never ends, chunks of the given size as fast as the client takes them (with
// no chunk size, it sends the head and then nothing), or with a reply one of whose lines, or
// whose head or trailers, never end. It tells whether the client closed the connection, and how
// long after a number of bytes sent. It stops by itself after a minute at the latest, and with its
// destructor.
class EndlessReplyServer final {
public:
    // What never ends: hex digits after a chunked head, a header's value, the status line's
    // reason, a trailer's value after the last chunk; header lines, trailer lines; a body without
    // a length or chunks, a body announced as a gigabyte.
    enum class Endless {
        ChunkSizeLine,
        HeaderLine,
        StatusLine,
        TrailerLine,
        HeaderLines,
        TrailerLines,
        PlainBody,
        GigabyteBody
    };

    explicit EndlessReplyServer(std::size_t chunkBytes);
    explicit EndlessReplyServer(Endless part);
    ~EndlessReplyServer();
    EndlessReplyServer(const EndlessReplyServer&) = delete;
    EndlessReplyServer& operator=(const EndlessReplyServer&) = delete;

    QString url() const;
    // A request came and its head went out.
    bool answered() const { return m_answered; }
    // The client closed the connection it was sent on.
    bool clientClosed() const { return m_clientClosed; }
    std::size_t bytesSent() const { return m_sent; }
    // Before the request: closeDelay() counts from when this many bytes have been sent.
    void timeCloseFrom(std::size_t bytes) { m_markBytes = bytes; }
    // From the marked byte to the client's close, zero when it closed before; nothing while it
    // has not closed.
    std::optional<std::chrono::milliseconds> closeDelay() const;

private:
    void listen();
    void serve();

    std::string m_head;
    std::string m_block;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<std::size_t> m_sent{0};
    std::atomic<std::size_t> m_markBytes{SIZE_MAX};
    std::atomic<std::int64_t> m_markedAt{-1};
    std::atomic<std::int64_t> m_closedAt{-1};
    std::thread m_thread;
};
