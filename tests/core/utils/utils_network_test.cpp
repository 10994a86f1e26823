#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocketServer>

#include "core/utils/utils.h"
#include "support/event_loop.h"

namespace {

// Two neighbouring free loopback ports, the first one held by `holder`.
Utils::PortRange holdFirstOfTwoPorts(QTcpServer& holder) {
    for (quint16 port = 20000; port < 60000; port += 2) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port + 1)) {
            continue;
        }
        probe.close();
        if (holder.listen(QHostAddress::LocalHost, port)) {
            return {port, static_cast<std::uint16_t>(port + 1)};
        }
    }
    throw std::runtime_error("no free pair of ports");
}

TEST(UtilsNetworkTest, LookForOpenPortSkipsAHeldPort) {
    QTcpServer holder;
    const Utils::PortRange range = holdFirstOfTwoPorts(holder);
    EXPECT_EQ(Utils::lookForOpenPort(range), range.last);
    // The port it names is free again.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, range.last));
    EXPECT_EQ(Utils::lookForOpenPort({range.first, range.first}), std::nullopt);
}

TEST(UtilsNetworkTest, ProbeFindsARunningWebSocketServer) {
    QWebSocketServer server(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QUrl url(
        QStringLiteral("ws://localhost:%1/skarnelio?name=testClient").arg(server.serverPort()));
    EXPECT_TRUE(runTask(Utils::checkWebSocketServer(url)));
}

TEST(UtilsNetworkTest, ProbeGivesUpOnAPortThatAcceptsButNeverAnswers) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { accepted.push_back(silent.nextPendingConnection()); });
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/skarnelio").arg(silent.serverPort()));
    // With the default time-out: the probe must end by itself well before runTask's limit.
    EXPECT_FALSE(runTask(Utils::checkWebSocketServer(url), 8s));
    EXPECT_FALSE(accepted.empty());
}

TEST(UtilsNetworkTest, ProbeReportsADeadPortAsDown) {
    quint16 deadPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        deadPort = server.serverPort();
    }
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/skarnelio").arg(deadPort));
    EXPECT_FALSE(runTask(Utils::checkWebSocketServer(url, 1s)));
}

}  // namespace
