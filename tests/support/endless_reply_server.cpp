#include "support/endless_reply_server.h"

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
    if (!readyWithin(connection, POLLIN | POLLRDHUP, 0)) {
        return false;
    }
    char byte = 0;
    const ssize_t got = ::recv(connection, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

EndlessReplyServer::EndlessReplyServer(std::size_t chunkBytes) : m_chunkBytes(chunkBytes) {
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
    m_thread = std::thread([this] { serve(); });
}

EndlessReplyServer::~EndlessReplyServer() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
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
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    if (::send(connection, head.data(), head.size(), MSG_NOSIGNAL) <= 0) {
        ::close(connection);
        return;
    }
    m_answered = true;
    std::string block;
    if (m_chunkBytes > 0) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", m_chunkBytes);
        const std::string chunk = size + std::string(m_chunkBytes, 'x') + "\r\n";
        while (block.size() < 64 * 1024) {
            block += chunk;
        }
    }
    while (!m_stop && Steady::now() < end) {
        if (peerClosed(connection)) {
            m_clientClosed = true;
            break;
        }
        if (block.empty() || !readyWithin(connection, POLLOUT, 50)) {
            readyWithin(connection, POLLIN | POLLRDHUP, 50);
            continue;
        }
        const ssize_t written =
            ::send(connection, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_clientClosed = true;
            break;
        }
        if (written > 0) {
            m_sent += static_cast<std::size_t>(written);
        }
    }
    ::close(connection);
}
