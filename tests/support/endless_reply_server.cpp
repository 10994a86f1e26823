/*
 * Sends one client the start of an HTTP reply and then the same block over and over, until the
 * client closes, the object is destroyed or a minute is up. The constructors choose head and
 * block, and listen() binds the socket and starts the thread running serve(). That thread reports
 * through atomics, which the test's thread reads. timeCloseFrom() has to come before the request,
 * because the mark is set while sending.
 */
#include "support/endless_reply_server.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;
constexpr auto endlessServerLifetime = std::chrono::minutes(1);

// Whether the descriptor becomes ready for `events` within the milliseconds.
bool readyWithin(int descriptor, short events, int milliseconds) {
    pollfd entry{.fd = descriptor, .events = events, .revents = 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

// Whether the peer has closed the connection: readable, and nothing to read.
bool peerClosed(int connection) {
    // POLLRDHUP also reports a peer that only shut down its sending side; once no unread data is
    // left, recv returns 0 and it counts as closed.
    if (!readyWithin(connection, POLLIN | POLLRDHUP, 0)) {
        return false;
    }
    char byte = 0;
    const ssize_t got = ::recv(connection, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A block of the chunk repeated to 64 KiB at least.
std::string blockOf(const std::string& chunk) {
    std::string block;
    while (!chunk.empty() && block.size() < 64 * 1024) {
        block += chunk;
    }
    return block;
}

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
        .count();
}

}  // namespace

EndlessReplyServer::EndlessReplyServer(std::size_t chunkBytes)
    : m_head("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n") {
    // A chunk of size zero would end the body, so zero leaves the block empty and serve() only
    // watches for the close.
    if (chunkBytes > 0) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", chunkBytes);
        m_block = blockOf(size + std::string(chunkBytes, 'x') + "\r\n");
    }
    listen();
}

EndlessReplyServer::EndlessReplyServer(Endless part) {
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    switch (part) {
        case Endless::ChunkSizeLine:
            m_head = chunked;
            m_block = blockOf("f");
            break;
        case Endless::HeaderLine:
            m_head = plain + "X-Filler: ";
            m_block = blockOf("a");
            break;
        case Endless::StatusLine:
            m_head = "HTTP/1.1 200 ";
            m_block = blockOf("O");
            break;
        case Endless::TrailerLine:
            m_head = chunked + "1\r\nx\r\n0\r\nX-Filler: ";
            m_block = blockOf("a");
            break;
        case Endless::HeaderLines:
            m_head = plain;
            m_block = blockOf("X-Filler: a\r\n");
            break;
        case Endless::TrailerLines:
            m_head = chunked + "1\r\nx\r\n0\r\n";
            m_block = blockOf("X-Filler: a\r\n");
            break;
        case Endless::PlainBody:
            m_head = plain + "\r\n";
            m_block = blockOf("x");
            break;
        case Endless::GigabyteBody:
            m_head = plain + "Content-Length: 1073741824\r\n\r\n";
            m_block = blockOf("x");
            break;
    }
    listen();
}

void EndlessReplyServer::listen() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, since serve() reads the listener, head and block without a lock.
    m_thread = std::thread([this] { serve(); });
}

EndlessReplyServer::~EndlessReplyServer() {
    // The flag comes before the join, and the listener is closed only after it, because serve()
    // polls that descriptor.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

std::optional<std::chrono::milliseconds> EndlessReplyServer::closeDelay() const {
    const std::int64_t closed = m_closedAt;
    if (!m_clientClosed || closed < 0) {
        return std::nullopt;
    }
    const std::int64_t marked = m_markedAt;
    // With the mark at 5 ms and the close at 12 ms this gives 7 ms; a mark not reached gives zero.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(marked < 0 ? 0 : std::max<std::int64_t>(0, closed - marked)));
}

QString EndlessReplyServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port);
}

void EndlessReplyServer::serve() {
    const auto end = Steady::now() + endlessServerLifetime;
    while (!m_stop && Steady::now() < end && !readyWithin(m_listener, POLLIN, 50)) {
    }
    if (m_stop || Steady::now() >= end) {
        return;
    }
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return;
    }
    // The request's head, whatever it holds.
    char request[8192];
    if (!readyWithin(connection, POLLIN, 10'000) ||
        ::recv(connection, request, sizeof request, 0) <= 0) {
        ::close(connection);
        return;
    }
    if (::send(connection, m_head.data(), m_head.size(), MSG_NOSIGNAL) <= 0) {
        ::close(connection);
        return;
    }
    m_answered = true;
    const auto closed = [this] {
        // The time is stored before the flag, so whoever sees clientClosed() true finds the time
        // in place.
        m_closedAt = nowNanoseconds();
        m_clientClosed = true;
    };
    while (!m_stop && Steady::now() < end) {
        if (peerClosed(connection)) {
            closed();
            break;
        }
        if (m_block.empty() || !readyWithin(connection, POLLOUT, 50)) {
            // With nothing to send or no room to send it, this pause keeps the loop from spinning,
            // yet ends early when the client closes.
            readyWithin(connection, POLLIN | POLLRDHUP, 50);
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would by default end the process, and MSG_DONTWAIT keeps a full buffer from
        // blocking the stop check.
        const ssize_t written =
            ::send(connection, m_block.data(), m_block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            closed();
            break;
        }
        if (written > 0) {
            m_sent += static_cast<std::size_t>(written);
            // Set once, after the send that reaches the count; the head's bytes are not in it.
            if (m_markedAt < 0 && m_sent >= m_markBytes) {
                m_markedAt = nowNanoseconds();
            }
        }
    }
    ::close(connection);
}
