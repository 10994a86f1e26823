#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

using namespace std::chrono_literals;

// A program a test starts and must not leave behind: it is stopped (TERM, then KILL) when the
// guard goes, also when the test fails, and the kernel kills it should the test process die first.
class ChildProcess final {
public:
    ChildProcess(const QString& program, const QStringList& arguments,
                 const QByteArray& standardInput = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const;
    // Waits for the program to end by itself; gives its exit code, or -1 when it had to be killed.
    int waitForExit(std::chrono::milliseconds timeout = 10s);
    void stop();
    // Ends the program at once, as a crash would: it cleans nothing up.
    void kill();
    // Sends the signal (SIGTERM, SIGINT, …) and returns at once.
    void sendSignal(int number);
    // Everything it wrote to standard output and standard error so far.
    QByteArray output();

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
};
