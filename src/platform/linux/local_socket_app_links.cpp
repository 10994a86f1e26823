#include "platform/linux/local_socket_app_links.h"

#include <memory>
#include <utility>

#include <QLocalSocket>
#include <QStandardPaths>

#include "base/logging/logger.h"

namespace {

// A link is one line; anything longer than this is not one of ours.
constexpr qint64 maximumLinkBytes = 64 * 1024;

}  // namespace

QString LocalSocketAppLinks::defaultServerName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/skarnelio-links");
}

std::optional<QString> LocalSocketAppLinks::linkFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("skn:"), Qt::CaseInsensitive)) {
            return arguments[i];
        }
    }
    return std::nullopt;
}

bool LocalSocketAppLinks::forward(const QString& serverName, const QString& link,
                                  std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) {
        return false;
    }
    socket.write(link.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(static_cast<int>(timeout.count()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(static_cast<int>(timeout.count()));
    }
    return sent;
}

LocalSocketAppLinks::LocalSocketAppLinks(QString serverName, std::optional<QString> initialLink)
    : m_serverName(std::move(serverName)), m_initialLink(std::move(initialLink)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSocketAppLinks::onNewConnection);
}

bool LocalSocketAppLinks::listen() {
    // Qt puts a new socket in place of the file that is there, so ask first whether an instance
    // answers; a file left by one that crashed answers nobody and goes.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(200)) {
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    if (m_server.listen(m_serverName)) {
        return true;
    }
    Logger::get("LocalSocketAppLinks")
        .warning("cannot listen for links: " + m_server.errorString().toStdString());
    return false;
}

std::optional<QString> LocalSocketAppLinks::takeInitialLink() {
    return std::exchange(m_initialLink, std::nullopt);
}

void LocalSocketAppLinks::onNewConnection() {
    while (auto* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maximumLinkBytes && !socket->canReadLine()) {
                socket->abort();
                return;
            }
            while (socket->canReadLine()) {
                const QString link = QString::fromUtf8(socket->readLine()).trimmed();
                if (!link.isEmpty()) {
                    Q_EMIT linkReceived(link);
                }
            }
        });
    }
}
