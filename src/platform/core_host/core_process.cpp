#include "platform/core_host/core_process.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

#include <QPointer>
#include <QProcessEnvironment>

#include "base/async/wait_for_signal.h"

namespace {

// Waits until the child has ended or the time is up; gives whether it ended. It also ends when the
// process object goes (its owner went during a stop), so that no stop waits for ever.
QCoro::Task<bool> waitForEnd(QProcess& process, std::chrono::milliseconds within) {
    if (process.state() == QProcess::NotRunning) {
        co_return true;
    }
    QCoro::Task<bool> waiting = waitForSignal(process, &QProcess::finished, within);
    co_return co_await waiting;
}

}  // namespace

CoreProcess::CoreProcess(Launch launch, QObject* parent)
    : QObject(parent), m_launch(std::move(launch)) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_launch.log == nullptr) {
        m_process.setStandardOutputFile(QProcess::nullDevice());
    } else {
        connect(&m_process, &QProcess::readyReadStandardOutput, this, &CoreProcess::onOutput);
    }
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("V2RAY_LOCATION_ASSET"), m_launch.assetDirectory);
    m_process.setProcessEnvironment(environment);
    const pid_t parentId = getpid();
    m_process.setChildProcessModifier([parentId] {
        // Runs in the child between fork and exec: only async-signal-safe calls here.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parentId) {
            _exit(1);  // the parent died before the death signal was armed
        }
    });
    connect(&m_process, &QProcess::finished, this, &CoreProcess::onFinished);
}

CoreProcess::~CoreProcess() {
    m_process.disconnect(this);
    if (!isRunning()) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(1000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QCoro::Task<bool> CoreProcess::start(std::string configuration) {
    m_process.setProgram(m_launch.program);
    m_process.setArguments({QStringLiteral("-config"), QStringLiteral("stdin:")});
    m_process.start(m_launch.log == nullptr ? QIODevice::WriteOnly : QIODevice::ReadWrite);
    // On Unix the outcome of exec is known as soon as start() returns, so this does not block.
    // (QCoro's awaitable of it resumes a null coroutine when the process has started already.)
    if (!m_process.waitForStarted(5000)) {
        co_return false;
    }
    m_process.write(configuration.data(), qint64(configuration.size()));
    m_process.closeWriteChannel();
    co_return true;
}

QCoro::Task<void> CoreProcess::stop(std::chrono::milliseconds grace) {
    if (!isRunning()) {
        co_return;
    }
    const QPointer<CoreProcess> self(this);
    m_process.terminate();
    QCoro::Task<bool> terminating = waitForEnd(m_process, grace);
    const bool ended = co_await terminating;
    if (ended || !self) {
        co_return;
    }
    m_process.kill();
    QCoro::Task<bool> killing = waitForEnd(m_process, std::chrono::milliseconds(1000));
    co_await killing;
}

void CoreProcess::onOutput() {
    m_launch.log->append(m_process.readAllStandardOutput());
}

void CoreProcess::onFinished(int exitCode, QProcess::ExitStatus) {
    if (m_launch.log != nullptr) {
        onOutput();
    }
    Q_EMIT exited(exitCode);
}
