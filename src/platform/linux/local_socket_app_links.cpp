/*
 * Decides at start whether this process becomes the running instance or hands its request to the
 * one that is. `claim` tries the lock file first: the winner listens on the local socket, the
 * loser calls `forward` until its line is sent or the time is up. On the listening side each
 * connection's text is read line by line, and `onRequest` turns the lines it knows into signals.
 * The lock must be held before `listen`, which removes whatever socket file it finds.
 */
#include "platform/linux/local_socket_app_links.h"

#include <utility>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace {

// A link is one line; anything longer than this is not one of ours.
constexpr qint64 maximumLinkBytes = 64 * 1024;
// How often a later launch asks again while the running instance has its lock but does not
// listen yet (it is just starting).
constexpr auto retryInterval = std::chrono::milliseconds(50);

const Logger& localSocketAppLinksLog() {
    return Logger::get("LocalSocketAppLinks");
}

// Only the prefix is checked, in upper or lower case: "SKN:x" passes, "skn" without the colon does
// not.
bool isLink(const QString& text) {
    return text.startsWith(QLatin1String("skn:"), Qt::CaseInsensitive);
}

}  // namespace

QString LocalSocketAppLinks::defaultServerName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/skarnelio-links");
}

std::optional<QString> LocalSocketAppLinks::linkFromArguments(const QStringList& arguments) {
    // Index 0 is the program itself, so the search starts at 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isLink(arguments[i])) {
            return arguments[i];
        }
    }
    return std::nullopt;
}

std::unique_ptr<LocalSocketAppLinks> LocalSocketAppLinks::claim(const QString& serverName,
                                                                const QStringList& arguments,
                                                                std::chrono::milliseconds timeout) {
    const auto link = linkFromArguments(arguments);
    auto lock = std::make_unique<QLockFile>(serverName + QStringLiteral(".lock"));
    // An instance may run for days: its lock is stale only when its process is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        std::unique_ptr<LocalSocketAppLinks> links(
            new LocalSocketAppLinks(serverName, link, std::move(lock)));
        links->listen();
        return links;
    }
    // Only LockFailedError means that another process holds the lock; after other errors there may
    // be no instance to forward to.
    if (lock->error() != QLockFile::LockFailedError) {
        throw StateError("Cannot take the lock of the running instance");
    }
    const QString request = link.value_or(QString::fromLatin1(activationRequest));
    const QDeadlineTimer deadline(timeout);
    // A connection that fails at once leaves the pace to the sleep below: 3000 ms allow about 60
    // tries at 50 ms each. The floor of 1 ms keeps the wait positive when the deadline has just
    // passed.
    while (!forward(serverName, request,
                    std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())))) {
        if (deadline.hasExpired()) {
            throw StateError("The running instance does not answer");
        }
        QThread::msleep(static_cast<unsigned long>(retryInterval.count()));
    }
    return nullptr;
}

bool LocalSocketAppLinks::forward(const QString& serverName, const QString& request,
                                  std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) {
        return false;
    }
    // The newline ends the request; the receiver acts on complete lines only.
    socket.write(request.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(static_cast<int>(timeout.count()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(static_cast<int>(timeout.count()));
    }
    return sent;
}

LocalSocketAppLinks::LocalSocketAppLinks(QString serverName, std::optional<QString> initialLink,
                                         std::unique_ptr<QLockFile> lock)
    : m_serverName(std::move(serverName)),
      m_initialLink(std::move(initialLink)),
      m_lock(std::move(lock)) {
    // Must be set before `listen`, which applies it when it makes the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSocketAppLinks::onNewConnection);
}

LocalSocketAppLinks::~LocalSocketAppLinks() = default;

void LocalSocketAppLinks::listen() {
    // The lock is ours, so a socket file there was left by an instance that crashed.
    QLocalServer::removeServer(m_serverName);
    // A failure is only logged: this process keeps the lock and runs on, but later launches cannot
    // reach it.
    if (!m_server.listen(m_serverName)) {
        localSocketAppLinksLog().warning("cannot listen for links: " +
                                         m_server.errorString().toStdString());
    }
}

std::optional<QString> LocalSocketAppLinks::takeInitialLink() {
    // Empties the member, so a second call gives nullopt and the start link is handed out once.
    return std::exchange(m_initialLink, std::nullopt);
}

void LocalSocketAppLinks::onNewConnection() {
    while (auto* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The limit is for a line whose end has not come: 65537 bytes without a newline drop
            // the connection, while complete lines are read below.
            if (socket->bytesAvailable() > maximumLinkBytes && !socket->canReadLine()) {
                socket->abort();
                return;
            }
            while (socket->canReadLine()) {
                onRequest(QString::fromUtf8(socket->readLine()).trimmed());
            }
        });
    }
}

void LocalSocketAppLinks::onRequest(const QString& request) {
    if (request == QLatin1String(activationRequest)) {
        Q_EMIT activationRequested();
    } else if (isLink(request)) {
        // A link also asks for activation, and that signal goes out before the link itself.
        // Requests of neither kind are ignored.
        Q_EMIT activationRequested();
        Q_EMIT linkReceived(request);
    }
}
