#include "support/proxy_core/socks5_server.h"

#include <stdexcept>

#include "support/proxy_core/loopback.h"

Socks5Server::Socks5Server() {
    // Another process may take the port between the probe and the start; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        m_process = std::make_unique<ChildProcess>(
            QStringLiteral(SKARNELIO_MICROSOCKS_EXECUTABLE),
            QStringList{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(m_port)});
        if (waitUntilListening(m_port, 5s) && m_process->isRunning()) {
            return;
        }
        m_process.reset();
    }
    throw std::runtime_error("microsocks did not accept connections");
}
