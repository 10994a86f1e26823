#pragma once

#include <memory>

#include <QTemporaryDir>
#include <QWidget>

#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/crash_reporter.h"
#include "core/services/share_service.h"
#include "core/utils/dns_resolver_provider.h"
#include "feature/add_server/import_test_bed.h"
#include "feature/add_server/link_importer_provider.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_share_service.h"
#include "view/router/message_page.h"
#include "view/router/router.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/view_test_window.h"

// What the window says, in the language shown, of an import that added `added` servers and
// refused none: the success and its count.
inline QString importedMessage(double added) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    return texts.yourVpnAddedSuccessfully() + QLatin1Char('\n') + texts.linksAdded() +
           QLatin1Char(' ') + InterfaceLanguage::format().number(added);
}

// A themed window with a router over the given routes (and "/" beneath them), its snack bar, and a
// container whose importer is the import test bed's.
struct ScreenTestBed : ImportTestBed {
    explicit ScreenTestBed(QSize size = {800, 700},
                           const std::optional<QString>& databaseFolder = std::nullopt)
        : ImportTestBed(databaseFolder), window(makeThemedWindow(size)) {
        Config config;
        config.clientId = testClient;
        container.overrideWithValue(configProvider, std::make_shared<Config>(config));
        container.overrideWithValue(databaseProvider, database());
        container.overrideWithValue(linkImporterProvider, importer);
        // What the form by hand reads.
        container.overrideWithValue(
            httpRepositoryOptionsProvider,
            std::make_shared<HttpRepository::Options>(
                HttpRepository::Options{.publicIpHost = "http://127.0.0.1:9",
                                        .ipLocationHost = location.baseUrl().toStdString(),
                                        .logCollectionHost = "http://127.0.0.1:9"}));
        container.overrideWithValue(dnsResolverProvider, std::shared_ptr<DnsResolver>(dns));
        container.overrideWithValue(crashReporterProvider,
                                    std::shared_ptr<CrashReporter>(crashReporter));
        container.overrideWithValue(shareServiceProvider, std::shared_ptr<ShareService>(share));
        container.overrideWithValue(
            sharedPreferencesProvider,
            SharedPreferences::open(SharedPreferences::filePathIn(preferencesFolder.path())));
        container.overrideWithValue(
            dataProtectionProvider,
            std::shared_ptr<DataProtection>(std::make_shared<FakeDataProtection>()));
    }
    ~ScreenTestBed() {
        // The pages go before the container that their watches point into.
        window.reset();
    }

    void start(std::vector<Route> routes) {
        routes.push_back(Route{
            QStringLiteral("/"), QStringLiteral("home"),
            [](const std::any&) -> QWidget* { return new MessagePage(QStringLiteral("home")); }});
        router = new Router(std::move(routes), window.get());
        router->setGeometry(window->rect());
        router->show();
        snackBar = new SnackBarHost(window.get(), *messageClock);
        container.read(navigatorKeyProvider)->attach(*router);
        container.read(scaffoldMessengerKeyProvider)->attach(*snackBar);
        router->go(QStringLiteral("/"));
    }

    QTemporaryDir preferencesFolder;
    std::shared_ptr<FakeShareService> share = std::make_shared<FakeShareService>();
    ProviderContainer container;
    std::unique_ptr<QWidget> window;
    Router* router = nullptr;
    SnackBarHost* snackBar = nullptr;
    // The snack bar's clock, which a test may set before start().
    Clock* messageClock = &Clock::system();
};
