#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "app_version.h"
#include "base/async/guarded_application.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "bootstrap.h"
#include "build_settings.h"
#include "command_line.h"
#include "display_connection.h"
#include "feature/app/ui/app.h"
#include "platform/platform_factory.h"
#include "production_startup_services.h"
#include "startup.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("skarnelio"));
    QCoreApplication::setApplicationVersion(toQString(AppVersion::version));
    {
        // Without a display: the window's application needs one, printing the help does not.
        const QCoreApplication reader(argc, argv);
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const CommandLine commandLine =
            CommandLine::parse(QCoreApplication::arguments(), environment,
                               {DisplayConnection::canOpenX11, [&](const QString& display) {
                                    return DisplayConnection::canOpenWayland(display, environment);
                                }});
        if (commandLine.exitCode) {
            std::fputs(qPrintable(commandLine.output),
                       *commandLine.exitCode == 0 ? stdout : stderr);
            return *commandLine.exitCode;
        }
    }
    GuardedApplication<QApplication> app(argc, argv);
    // The desktop entry's name, which Wayland desktops match the window with (X11 ones match the
    // window's class, the application's name, with the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("skarnelio"));
    PlatformFactory::keepToolkitSettingsWithTheApplication();
    // One instance per user: a later launch hands its link, or its wish to see the window, to the
    // running one and ends, so that one process at a time writes the database and the preferences.
    std::unique_ptr<AppLinks> links;
    try {
        links = PlatformFactory::claimSingleInstance(QCoreApplication::arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skarnelio: %s\n", describeError(error).c_str());
        return 1;
    }
    if (!links) {
        return 0;
    }

    Config config =
        Config::forBuild(BuildSettings::generatedForDevelopment, BuildSettings::developerAccessCode,
                         std::string(BuildSettings::accountApiBase));

    int exitCode = 0;
    {
        // Everything the run makes lives in `startup`, which takes it down when the event loop
        // has ended: the window with the root view first, then the root container.
        Startup startup(std::move(config), productionStartupServices(std::move(links)),
                        [](ProviderContainer& container) -> QCoro::Task<QWidget*> {
                            co_return new App(container);
                        });
        spawnGuarded(bootstrap(startup));
        exitCode = QApplication::exec();
    }
    // What the run's objects still waited for ends a turn after they went: let it end, so that no
    // coroutine is left holding its memory when the process ends.
    finishSpawnedTasks(std::chrono::seconds(2));
    return exitCode;
}
