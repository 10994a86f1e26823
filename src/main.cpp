#include <QApplication>
#include <QWidget>

#include "app_version.h"
#include "base/async/guarded_application.h"
#include "base/async/spawn_guarded.h"
#include "base/text/utf16.h"
#include "bootstrap.h"
#include "build_settings.h"
#include "feature/app/app.h"
#include "platform/platform_factory.h"
#include "production_startup_services.h"
#include "startup.h"

int main(int argc, char** argv) {
    GuardedApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("skarnelio"));
    QApplication::setApplicationVersion(toQString(AppVersion::version));
    // A launch with a link while the application already runs passes the link on and ends.
    if (PlatformFactory::handOverAppLink(QCoreApplication::arguments())) {
        return 0;
    }

    Config config;
    config.apiBaseUrl = std::string(BuildSettings::accountApiBase);

    Startup startup(std::move(config), productionStartupServices(),
                    [](ProviderContainer& container) -> QCoro::Task<QWidget*> {
                        co_return new App(container);
                    });
    spawnGuarded(bootstrap(startup));
    return QApplication::exec();
}
