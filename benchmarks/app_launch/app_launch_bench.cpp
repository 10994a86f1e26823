// A second launch of the program while a first one runs: it hands its start over to the running
// window and ends. Timed from the start of the process to its end, on an X server of the
// benchmark's own, with a home folder of its own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "app/x_client.h"
#include "support/proxy_core/child_process.h"
#include "support/xvfb_server.h"

namespace {

// Starts from the inherited environment, so PATH and the like stay, and overrides only the
// folders, the display and the Qt platform. Each folder is created below home before its variable
// names it. Both launches are given the one map built here, so they share the same folders and
// display.
QProcessEnvironment environment(const QString& home, const QString& display) {
    auto variables = QProcessEnvironment::systemEnvironment();
    const QDir root(home);
    for (const auto& [variable, folder] : {std::pair{"HOME", "home"},
                                           {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_STATE_HOME", "state"},
                                           {"XDG_RUNTIME_DIR", "runtime"}}) {
        root.mkpath(QString::fromLatin1(folder));
        variables.insert(QString::fromLatin1(variable), root.filePath(QString::fromLatin1(folder)));
    }
    // The XDG base directory rules ask for a runtime folder that its owner alone can access (mode
    // 0700), and mkpath leaves the mode to the umask.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    variables.insert(QStringLiteral("DISPLAY"), display);
    // Set explicitly, so that an inherited value such as offscreen or wayland cannot keep the
    // window off the X server being polled.
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return variables;
}

}  // namespace

static void BM_SecondLaunchHandsOverAndEnds(benchmark::State& state) {
    XvfbServer server;
    XClient x(server.display());
    QTemporaryDir home;
    const auto variables = environment(home.path(), server.display());
    // Declared after the X server and the home folder, so it is destroyed before either of them,
    // on the early return too.
    ChildProcess first(QStringLiteral(SKARNELIO_APP_PROGRAM), {}, {}, variables);
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    // The second launch needs a running window to hand over to, so no timing begins until the
    // window is seen. It is looked for every 20 ms, for at most two minutes.
    while (!x.shownWindow(QStringLiteral("skarnelio"))) {
        if (deadline.hasExpired()) {
            state.SkipWithError("the first launch showed no window");
            return;
        }
        QThread::msleep(20);
    }
    for (auto _ : state) {
        ChildProcess second(QStringLiteral(SKARNELIO_APP_PROGRAM), {}, {}, variables);
        // Start and exit both fall inside the pass, so it times the whole life of the process. A
        // code other than 0 ends the run with an error instead of a misleading time.
        if (second.waitForExit(std::chrono::minutes(1)) != 0) {
            state.SkipWithError("the second launch did not end with code 0");
            break;
        }
    }
    first.stop();
}
// The work is done in child processes while this one mostly waits, so its own CPU time would say
// little; wall-clock time decides both the result and the number of passes.
BENCHMARK(BM_SecondLaunchHandsOverAndEnds)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
