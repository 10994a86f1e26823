#include <gtest/gtest.h>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/core_host/loopback_ports.h"

namespace {

// Whether a socket of another program could have the port now (one that does not share it).
bool bindsAlone(int port) {
    QTcpSocket other;
    return other.bind(QHostAddress::LocalHost, quint16(port), QAbstractSocket::DontShareAddress);
}

bool answers(int port) {
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    return client.waitForConnected(5000);
}

// Between the pick and the core's start another program must not get the port (a parallel run
// of the tests did, and its server answered for a dead one); the core still has to.
TEST(LoopbackPorts, ATakenPortIsKeptFromOtherProgramsButOpenToTheCoreUntilReleased) {
    LoopbackPorts ports;
    const int port = ports.take().value();
    EXPECT_FALSE(bindsAlone(port));
    EXPECT_FALSE(answers(port));
    EXPECT_NE(ports.take(), port);
    for (int start = 0; start < 2; ++start) {
        // The core listens as Qt's server does, with SO_REUSEADDR; a second time after a restart.
        QTcpServer core;
        ASSERT_TRUE(core.listen(QHostAddress::LocalHost, quint16(port))) << start;
        EXPECT_TRUE(answers(port)) << start;
    }
    EXPECT_FALSE(bindsAlone(port));

    ports.release(port);
    EXPECT_TRUE(bindsAlone(port));
}

}  // namespace
