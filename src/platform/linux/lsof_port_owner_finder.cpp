#include "platform/linux/lsof_port_owner_finder.h"

#include <chrono>

#include <qcoro/qcoroprocess.h>
#include <QProcess>

#include "base/errors/errors.h"
#include "platform/linux/listening_pid.h"

QCoro::Task<std::optional<qint64>> LsofPortOwnerFinder::findListener(quint16 port) {
    QProcess process;
    process.setProgram(m_program);
    // Only listening sockets, with numeric addresses and ports: a client of the port is no owner,
    // and no name look-up slows the answer or puts its words into the listing.
    process.setArguments({QStringLiteral("-n"), QStringLiteral("-P"),
                          QStringLiteral("-iTCP:%1").arg(port), QStringLiteral("-sTCP:LISTEN")});
    process.start(QIODevice::ReadOnly);
    // QCoro's waitForStarted resumes a null coroutine; Qt's does not block on Unix.
    if (!process.waitForStarted()) {
        throw StateError("lsof could not be started");
    }
    auto awaitable = qCoro(process);
    const bool finished = co_await awaitable.waitForFinished(std::chrono::seconds(10));
    if (!finished) {
        process.kill();
        process.waitForFinished();
        throw StateError("lsof did not finish in time");
    }
    const QByteArray output = process.readAllStandardOutput();
    co_return parseListeningPid(std::string_view(output.constData(), output.size()));
}
