#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include "base/errors/errors.h"
#include "platform/linux/lsof_port_owner_finder.h"
#include "platform/linux/signal_process_killer.h"
#include "support/event_loop.h"

namespace {

TEST(LsofPortOwnerFinderTest, FindsTheListenerOfALoopbackPortAndNobodyOnAFreeOne) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    LsofPortOwnerFinder finder;
    EXPECT_EQ(runTask(finder.findListener(server.serverPort())),
              QCoreApplication::applicationPid());

    const quint16 port = server.serverPort();
    server.close();
    EXPECT_EQ(runTask(finder.findListener(port)), std::nullopt);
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
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_THROW(killer.kill(pid), StateError);
}

}  // namespace
