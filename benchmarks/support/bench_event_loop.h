#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/core_host/inbound_probe.h"
#include "support/bench_statistics.h"

// What the benchmarks that run real cores on loopback share: driving the event loop, awaiting a
// task from plain code, waiting for an inbound, a web server that answers at once, and a VMess
// server configuration.
namespace BenchSupport {

using namespace std::chrono_literals;

inline constexpr const char* vmessUserId = "b831381d-6324-4d53-ad4f-8cda48b30811";

// Runs the event loop until the condition holds or the time is up; gives whether it holds.
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = 30s) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The task's result, none when it did not end in time.
template <class T>
std::optional<T> await(QCoro::Task<T> task, std::chrono::milliseconds timeout = 60s) {
    std::optional<T> result;
    [](QCoro::Task<T> t, std::optional<T>& out) -> QCoro::Task<void> {
        out = co_await std::move(t);
    }(std::move(task), result);
    pumpUntil([&] { return result.has_value(); }, timeout);
    return result;
}

// Whether the task ended in time.
inline bool await(QCoro::Task<void> task, std::chrono::milliseconds timeout = 60s) {
    bool done = false;
    [](QCoro::Task<void> t, bool& out) -> QCoro::Task<void> {
        co_await std::move(t);
        out = true;
    }(std::move(task), done);
    return pumpUntil([&] { return done; }, timeout);
}

// Whether a core's inbound on 127.0.0.1 at the port accepts connections within 30 s.
inline bool awaitInbound(int port) {
    return pumpUntil(
        [&] { return await(InboundProbe::accepts("127.0.0.1", port, 100ms)).value_or(false); });
}

// A VMess inbound on 127.0.0.1 at the port, with a freedom outbound.
inline std::string vmessServer(int port) {
    return R"({"log":{"loglevel":"none"},"inbounds":[{"listen":"127.0.0.1","port":)" +
           std::to_string(port) + R"(,"protocol":"vmess","settings":{"clients":[{"id":")" +
           vmessUserId + R"(","alterId":0}]}}],"outbounds":[{"protocol":"freedom"}]})";
}

// Answers every request with an empty page, or with `body` when there is one.
class WebServer final {
public:
    explicit WebServer(QByteArray body = {}) {
        QByteArray reply = body.isEmpty()
                               ? QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")
                               : "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, reply] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                    socket->readAll();
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/generate_204";
    }

private:
    QTcpServer m_server;
};

}  // namespace BenchSupport
