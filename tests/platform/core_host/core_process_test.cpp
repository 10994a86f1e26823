/*
 * Checks that a core does not outlive its parent. A helper process starts the core and prints its
 * process id; the test kills the helper with SIGKILL, which leaves it no chance to clean up, then
 * polls /proc until the core is gone.
 */
#include <csignal>

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

#include "platform/core_host/loopback_ports.h"
#include "support/event_loop.h"

namespace {

// A process that is gone or a zombie nobody reaps yet.
bool isGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself contain ')', so the last one counts: "7 (a) b) S 1" gives
    // "S".
    const auto state = text.mid(text.lastIndexOf(')') + 2, 1);
    return state == "Z" || state == "X";
}

TEST(CoreProcessTest, TheCoreDiesWithTheProcessThatStartedIt) {
    LoopbackPorts ports;
    QProcess parent;
    parent.start(QStringLiteral(CORE_PROCESS_ORPHAN), {QString::number(ports.take().value())});
    ASSERT_TRUE(parent.waitForStarted(5000));
    ASSERT_TRUE(runUntil([&] { return parent.canReadLine(); }, 10s));
    bool ok = false;
    const qint64 core = parent.readLine().trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok) << "the core did not start";
    ASSERT_FALSE(isGone(core));

    ::kill(pid_t(parent.processId()), SIGKILL);
    parent.waitForFinished(5000);
    const bool gone = runUntil([&] { return isGone(core); }, 5s);
    // The result is already stored, so killing a leftover core cannot turn a failure into a pass.
    if (!gone) {
        ::kill(pid_t(core), SIGKILL);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
