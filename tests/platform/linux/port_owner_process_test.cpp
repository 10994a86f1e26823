/*
 * Tests finding the process that listens on a port, and ending a process by its id. Real sockets
 * and child programs (bash, microsocks, sleep) play the owner, the client and the victim, so these
 * must be installed along with the lookup tool. Each child is waited for before its state is
 * relied on.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "base/errors/errors.h"
#include "platform/linux/lsof_port_owner_finder.h"
#include "platform/linux/signal_process_killer.h"
#include "support/event_loop.h"

namespace {

using namespace std::chrono_literals;

TEST(LsofPortOwnerFinderTest, FindsTheListenerOfALoopbackPortAndNobodyOnAFreeOne) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    LsofPortOwnerFinder finder;
    EXPECT_EQ(runTask(finder.findListener(server.serverPort())),
              QCoreApplication::applicationPid());

    // The number is read before close(), since a closed server reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_EQ(runTask(finder.findListener(port)), std::nullopt);
}

TEST(LsofPortOwnerFinderTest, AClientOfThePortIsNeverTakenForItsListener) {
    LsofPortOwnerFinder finder;
    // This process listens and a child is its client.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QProcess client;
    // The shell opens a TCP connection on descriptor 3 and then blocks reading it for up to 30
    // seconds, which keeps the client connected during the lookup.
    client.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && read -t 30 -u 3")
                                   .arg(server.serverPort())});
    ASSERT_TRUE(client.waitForStarted());
    // Only once the connection has arrived do two processes hold sockets on this port, which is
    // the case under test.
    ASSERT_TRUE(runUntil([&] { return server.hasPendingConnections(); }, 5s));
    EXPECT_EQ(runTask(finder.findListener(server.serverPort())),
              QCoreApplication::applicationPid());
    client.kill();
    client.waitForFinished();

    // A child listens and this process is its client.
    server.close();
    // The probe is destroyed on return, which frees the port for the child to listen on.
    const quint16 port = [] {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    }();
    QProcess listener;
    listener.start(QStringLiteral("microsocks"), {QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                                                  QStringLiteral("-p"), QString::number(port)});
    ASSERT_TRUE(listener.waitForStarted());
    QTcpSocket socket;
    ASSERT_TRUE(runUntil(
        [&] {
            // A started child may not be listening yet; a refused attempt falls back to the
            // unconnected state, and the next poll tries again.
            if (socket.state() == QAbstractSocket::UnconnectedState) {
                socket.connectToHost(QHostAddress::LocalHost, port);
            }
            return socket.state() == QAbstractSocket::ConnectedState;
        },
        5s));
    EXPECT_EQ(runTask(finder.findListener(port)), listener.processId());
    socket.abort();
    listener.kill();
    listener.waitForFinished();
}

TEST(LsofPortOwnerFinderTest, AMissingToolIsAStateError) {
    LsofPortOwnerFinder finder(QStringLiteral("/nonexistent/lsof"));
    EXPECT_THROW(runTask(finder.findListener(10810)), StateError);
}

TEST(SignalProcessKillerTest, EndsAChildAndReportsAProcessThatIsGone) {
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    SignalProcessKiller killer;
    killer.kill(pid);
    ASSERT_TRUE(child.waitForFinished(5000));
    // Qt reports CrashExit for a child ended by a signal, which tells the kill apart from sleep
    // finishing by itself.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // waitForFinished() has reaped the child by now; an unreaped one would keep its process id and
    // still accept signals.
    EXPECT_THROW(killer.kill(pid), StateError);
}

}  // namespace
