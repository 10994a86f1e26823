// Starts a core that listens on the loopback port given as the first argument, prints the core's
// process id and waits to be killed.
#include <cstdio>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/core_host/core_process.h"
#include "platform/core_host/core_programs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QTemporaryDir directory;
    CoreProcess core(CoreProcess::Launch{CorePrograms::locate().core, directory.path(), {}});
    const std::string configuration =
        std::string(R"({"inbounds":[{"listen":"127.0.0.1","port":)") + argv[1] +
        R"(,"protocol":"socks"}],"outbounds":[{"protocol":"freedom"}]})";
    [](CoreProcess& process, std::string text) -> QCoro::Task<void> {
        if (co_await process.start(std::move(text))) {
            std::printf("%lld\n", static_cast<long long>(process.processId()));
        } else {
            std::printf("failed\n");
        }
        std::fflush(stdout);
    }(core, configuration);
    return app.exec();
}
