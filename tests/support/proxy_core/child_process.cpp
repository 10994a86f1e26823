/*
 * Runs a program through QProcess without needing an event loop: the blocking waitFor calls move
 * the data and notice the end. The constructor starts the program, hands over all of its standard
 * input and closes that channel. After that the methods check isRunning() before they signal the
 * program, and output() gathers what it wrote in m_output.
 */
#include "support/proxy_core/child_process.h"

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QByteArray& standardInput, const QProcessEnvironment& environment)
    : m_process(std::make_unique<QProcess>()) {
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(environment);
    // This runs in the child between fork and exec, and the death signal setting survives the exec
    // of an ordinary program.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(5000)) {
        throw std::runtime_error("cannot start " + program.toStdString());
    }
    // Written now: without an event loop QProcess would keep the bytes in its buffer.
    m_process->write(standardInput);
    // The loop ends when the buffer is empty or a wait fails, for instance because the program has
    // closed its input.
    while (m_process->bytesToWrite() > 0 && m_process->waitForBytesWritten(5000)) {
    }
    // The program now sees end of file, so one that reads its input to the end can go on.
    m_process->closeWriteChannel();
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::isRunning() const {
    return m_process->state() != QProcess::NotRunning;
}

int ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (!m_process->waitForFinished(static_cast<int>(timeout.count()))) {
        stop();
        return -1;
    }
    // A program ended by a signal has no exit code, so that gives -1 too.
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

void ChildProcess::stop() {
    if (!isRunning()) {
        return;
    }
    m_process->terminate();
    if (!m_process->waitForFinished(1000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void ChildProcess::kill() {
    if (!isRunning()) {
        return;
    }
    m_process->kill();
    m_process->waitForFinished(1000);
}

void ChildProcess::sendSignal(int number) {
    // Without a running process processId() is 0, and kill() with 0 would signal the test's own
    // process group.
    if (isRunning()) {
        ::kill(static_cast<pid_t>(m_process->processId()), number);
    }
}

QByteArray ChildProcess::output() {
    if (isRunning()) {
        m_process->waitForReadyRead(100);
    }
    m_output += m_process->readAll();
    return m_output;
}
