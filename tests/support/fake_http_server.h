#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 and a free port, for tests of code that talks HTTP. It records
// every request and answers each with a scripted reply: the reply queued for the path, else the
// reply set for the path, else the default reply (404 with an empty body). Each connection serves
// one request and is closed after the reply.
class FakeHttpServer final {
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QString path;      // without the query
        QString rawQuery;  // as sent, without "?"
        QUrlQuery query;
        Headers headers;  // in the order sent, names as sent
        QByteArray body;

        // The first header of that name (any case), or nothing.
        std::optional<QByteArray> header(const QByteArray& name) const;
        QString queryValue(const QString& key) const {
            return query.queryItemValue(key, QUrl::FullyDecoded);
        }
    };

    struct Reply {
        enum class Behaviour {
            Respond,    // the head and the body
            Stall,      // read the request, never answer; the connection stays open
            StallBody,  // the head with a Content-Length above the body, the body, then nothing
            Close,      // read the request and close the connection without a byte
            Trickle,    // the head with a large Content-Length, then one body byte per interval
        };

        int status = 200;
        QByteArray body;
        Headers headers;                        // besides Content-Length and Connection
        std::chrono::milliseconds delay{0};     // before the first byte of the answer
        std::chrono::milliseconds interval{0};  // between the bytes of a trickled body
        Behaviour behaviour = Behaviour::Respond;

        static Reply text(int status, QByteArray body);
        static Reply json(int status, QByteArray body);
        static Reply stalled();
        static Reply stalledBody(int status, QByteArray firstPart);
        static Reply closed();
        static Reply trickle(int status, std::chrono::milliseconds interval);
        Reply withDelay(std::chrono::milliseconds d) const;
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    quint16 port() const;
    // "http://127.0.0.1:PORT".
    QString baseUrl() const;
    // The base URL followed by the path (which starts with "/").
    QString url(const QString& path) const;

    // Every request to the path gets this reply (unless one is queued).
    void setReply(const QString& path, Reply reply);
    // The next request to the path gets this reply; queued replies go out in order.
    void enqueueReply(const QString& path, Reply reply);
    // The reply to paths without a reply of their own.
    void setDefaultReply(Reply reply);

    std::vector<Request> requests() const { return m_requests; }
    std::size_t requestCount() const { return m_requests.size(); }
    // The requests to the path.
    std::vector<Request> requestsTo(const QString& path) const;

    // Stops listening; a later request is refused. Open connections are closed.
    void close();

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    Reply replyFor(const QString& path);
    void answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    std::map<QString, std::deque<Reply>> m_queued;
    std::map<QString, Reply> m_replies;
    Reply m_defaultReply = Reply::text(404, {});
    std::vector<Request> m_requests;
};
