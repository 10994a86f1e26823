#include "support/fake_http_server.h"

#include <stdexcept>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

struct FakeHttpServer::Connection {
    QByteArray buffer;
    bool answered = false;
};

std::optional<QByteArray> FakeHttpServer::Request::header(const QByteArray& name) const {
    // With a repeated header the first one wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

FakeHttpServer::Reply FakeHttpServer::Reply::text(int status, QByteArray body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::json(int status, QByteArray body) {
    Reply reply = text(status, std::move(body));
    // Replaces the list from text(), so that only one Content-Type goes out.
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::stalled() {
    Reply reply;
    reply.behaviour = Behaviour::Stall;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::trickle(int status,
                                                     std::chrono::milliseconds interval) {
    Reply reply = text(status, {});
    reply.behaviour = Behaviour::Trickle;
    reply.interval = interval;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::stalledBody(int status, QByteArray firstPart) {
    Reply reply = text(status, std::move(firstPart));
    reply.behaviour = Behaviour::StallBody;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::closed() {
    Reply reply;
    reply.behaviour = Behaviour::Close;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::withDelay(std::chrono::milliseconds d) const {
    Reply copy = *this;
    copy.delay = d;
    return copy;
}

FakeHttpServer::FakeHttpServer() {
    // Port 0 lets the system pick a free one, so servers can run side by side.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the fake HTTP server could not listen on 127.0.0.1");
    }
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
                     [this] { onNewConnection(); });
}

FakeHttpServer::~FakeHttpServer() {
    close();
}

quint16 FakeHttpServer::port() const {
    return m_server.serverPort();
}

QString FakeHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeHttpServer::url(const QString& path) const {
    return baseUrl() + path;
}

void FakeHttpServer::setReply(const QString& path, Reply reply) {
    m_replies[path] = std::move(reply);
}

void FakeHttpServer::enqueueReply(const QString& path, Reply reply) {
    // Queued replies are used up one per request, ahead of the one from setReply().
    m_queued[path].push_back(std::move(reply));
}

void FakeHttpServer::setDefaultReply(Reply reply) {
    m_defaultReply = std::move(reply);
}

std::vector<FakeHttpServer::Request> FakeHttpServer::requestsTo(const QString& path) const {
    std::vector<Request> out;
    for (const auto& request : m_requests) {
        if (request.path == path) {
            out.push_back(request);
        }
    }
    return out;
}

void FakeHttpServer::close() {
    m_server.close();
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& [socket, connection] : connections) {
        // abort() can emit disconnected, whose handler would erase from the map and schedule the
        // deletion again, so the handlers are cut off first.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void FakeHttpServer::onNewConnection() {
    // One signal may stand for several waiting connections.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections.emplace(socket, std::make_unique<Connection>());
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { onReadyRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_connections.erase(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    Connection& connection = *it->second;
    // TCP may deliver the request in pieces, so parsing starts afresh from the whole buffer on
    // each arrival until nothing is missing.
    connection.buffer += socket->readAll();
    if (connection.answered) {
        return;
    }
    const auto headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // The target /a?x=1 gives the path /a and the raw query x=1; without a question mark the query
    // is empty.
    const auto question = target.indexOf('?');
    request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
    request.rawQuery = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    request.query = QUrlQuery(request.rawQuery);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const auto colon = line.indexOf(':');
        // Skips a line with no colon or with nothing before it.
        if (colon <= 0) {
            continue;
        }
        QByteArray name = line.left(colon).trimmed();
        QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            contentLength = value.toLongLong();
        }
        request.headers.emplace_back(std::move(name), std::move(value));
    }
    const qsizetype bodyStart = headEnd + 4;
    // A head of 100 bytes puts the body at 104, so with Content-Length 10 the request is whole at
    // 114 bytes. Without that header the length is 0 and the head is enough.
    if (connection.buffer.size() - bodyStart < contentLength) {
        return;
    }
    request.body = connection.buffer.mid(bodyStart, contentLength);
    // Set before any delay, so that bytes arriving in the meantime cannot cause a second answer.
    connection.answered = true;
    // Looked up before the request, and its path with it, is moved away.
    const Reply reply = replyFor(request.path);
    m_requests.push_back(std::move(request));

    if (reply.delay.count() > 0) {
        // The socket is the timer's context: if it is deleted before the delay ends, answer() is
        // not called.
        QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
    } else {
        answer(socket, reply);
    }
}

FakeHttpServer::Reply FakeHttpServer::replyFor(const QString& path) {
    // A queue that has run empty falls through to the fixed reply, then to the default.
    if (auto queued = m_queued.find(path); queued != m_queued.end() && !queued->second.empty()) {
        Reply reply = std::move(queued->second.front());
        queued->second.pop_front();
        return reply;
    }
    if (auto set = m_replies.find(path); set != m_replies.end()) {
        return set->second;
    }
    return m_defaultReply;
}

void FakeHttpServer::answer(QTcpSocket* socket, const Reply& reply) {
    switch (reply.behaviour) {
        case Reply::Behaviour::Stall:
            // Leaves the connection open without a byte sent, so the client waits.
            return;
        case Reply::Behaviour::Close:
            socket->disconnectFromHost();
            return;
        case Reply::Behaviour::Respond:
        case Reply::Behaviour::StallBody:
        case Reply::Behaviour::Trickle:
            break;
    }
    const bool stallBody = reply.behaviour != Reply::Behaviour::Respond;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
    }
    // Promises a million bytes more than are written here: a body of 5 bytes is declared as
    // 1000005, so the client goes on waiting for the rest.
    const qsizetype declared = stallBody ? reply.body.size() + 1'000'000 : reply.body.size();
    out += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    if (reply.behaviour == Reply::Behaviour::Trickle) {
        // The timer goes with the socket, when the client gives up.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("A"); });
        timer->start(reply.interval);
    }
    if (!stallBody) {
        // Closes only after the written bytes have gone out.
        socket->disconnectFromHost();
    }
}
