#pragma once

#include <chrono>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QProcess>
#include <QString>

#include "platform/core_host/core_log.h"

// One run of the proxy core program. The configuration goes in on standard input, so that no
// credential of it touches the disk; the program's output goes to the core log (or is dropped);
// and the child is killed by the kernel when the thread that started it ends, so a crashed
// application leaves no core behind. Start it from the UI thread, which lives for the whole run.
class CoreProcess final : public QObject {
    Q_OBJECT

public:
    struct Launch {
        QString program;
        // The folder of the geoip and geosite data files (V2RAY_LOCATION_ASSET).
        QString assetDirectory;
        // Null: the output is dropped. It must outlive the process.
        CoreLog* log = nullptr;
    };

    explicit CoreProcess(Launch launch, QObject* parent = nullptr);
    // A child that still runs is ended (TERM, then KILL), waiting at most about a second.
    ~CoreProcess() override;
    Q_DISABLE_COPY_MOVE(CoreProcess)

    // Starts the program with "-config stdin:" and writes the configuration to it. False when the
    // program could not be started.
    QCoro::Task<bool> start(std::string configuration);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    // Ends the child: TERM, then KILL when it is still there after the grace time.
    QCoro::Task<void> stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));

Q_SIGNALS:
    void exited(int exitCode);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onOutput();

    Launch m_launch;
    QProcess m_process;
};
