#include "support/proxy_core/loopback.h"

#include <stdexcept>

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/event_loop.h"

std::uint16_t freeLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free loopback port");
    }
    return server.serverPort();
}

bool waitUntilListening(std::uint16_t port, std::chrono::milliseconds timeout) {
    return pollUntil(
        [&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        },
        timeout);
}

bool waitUntilBoundUdp(std::uint16_t port, std::chrono::milliseconds timeout) {
    // A line of the kernel's tables: "sl local_address:port remote ...", the port in hexadecimal.
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    return pollUntil(
        [&] {
            for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
                QFile file(QString::fromLatin1(table));
                if (!file.open(QIODevice::ReadOnly)) {
                    continue;
                }
                for (const QByteArray& line : file.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() > 1 && QString::fromLatin1(fields[1]).endsWith(local)) {
                        return true;
                    }
                }
            }
            return false;
        },
        timeout);
}
