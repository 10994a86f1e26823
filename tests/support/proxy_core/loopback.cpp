/*
 * Helpers for tests that start servers on loopback ports. freeLoopbackPort() lets the kernel
 * choose a port and keeps it bound. The two wait functions poll until a server is up: for TCP by
 * connecting to it, for UDP, which has no connection to try, by looking for the port in the
 * kernel's socket tables.
 */
#include "support/proxy_core/loopback.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

#include "support/event_loop.h"

std::uint16_t freeLoopbackPort() {
    // The socket is never closed: the port stays this process's until the kernel closes it at the
    // end, whatever the test did with it meanwhile.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Linux lets a second socket bind the same port when both have SO_REUSEADDR set and neither is
    // listening, so it must be set here as well as in the server.
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in the address is still zero, which asks bind() for a free one; getsockname() then
    // writes the chosen port back into the address.
    if (holder < 0 || ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
        ::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    return ntohs(address.sin_port);
}

bool waitUntilListening(std::uint16_t port, std::chrono::milliseconds timeout) {
    return pollUntil(
        [&] {
            // Each try has its own socket, which is closed when the lambda returns.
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
                // A table may be absent, as udp6 is without IPv6; the other one still counts.
                if (!file.open(QIODevice::ReadOnly)) {
                    continue;
                }
                for (const QByteArray& line : file.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    // Port 53 becomes ":0035" and matches a local address such as "0100007F:0035".
                    // The size check skips the empty piece after the last line break.
                    if (fields.size() > 1 && QString::fromLatin1(fields[1]).endsWith(local)) {
                        return true;
                    }
                }
            }
            return false;
        },
        timeout);
}
