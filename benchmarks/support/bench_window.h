#pragma once

#include <memory>
#include <string>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/state/state_notifier.h"
#include "core/app/config.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/syncing/remote_worker.h"
#include "feature/add_server/link_importer.h"
#include "feature/add_server/link_importer_provider.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/auth/auth_notifier.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "feature/home/ui/home_screen.h"
#include "l10n/view/interface_language.h"
#include "view/router/router.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/theme/light_theme.h"

// The window as the user has it around an import: the home screen (its servers tab, made when it
// first shows, with its lists and their live queries) under the add-server screen that its add
// button opens, in the application's theme, with the router and the snack bar of the window, and
// the synchronisation's watch of the user's servers, which lives as long as the window. The
// importer is the caller's; the connection's state holders stay idle, and no list is downloaded.
namespace BenchSupport {

class BenchWindow final {
public:
    BenchWindow(std::shared_ptr<LinkImporter> importer, const std::string& clientId) {
        lightTheme().install(*qApp, InterfaceLanguage::code());
        Config config;
        config.clientId = clientId;
        container.overrideWithValue(configProvider, std::make_shared<Config>(config));
        container.overrideWithValue(databaseProvider,
                                    std::shared_ptr<Database>(importer, &importer->database()));
        container.overrideWithValue(linkImporterProvider, importer);
        container.overrideWithValue(
            sharedPreferencesProvider,
            SharedPreferences::open(SharedPreferences::filePathIn(m_preferences.path())));

        const auto tabs = container.read(homeTabProvider);
        const auto database = container.read(databaseProvider);
        m_sync = std::make_unique<RemoteWorker>(database, nullptr,
                                                RemoteWorker::Options{.clientId = clientId});
        const auto home = [this, tabs, database, clientId](const std::any&) -> QWidget* {
            HomeScreen::Context context{
                .tabs = tabs,
                .current = m_current,
                .connector = m_connector,
                .auth = std::make_shared<AuthNotifier>(nullptr, nullptr),
                .clock = &Clock::system(),
                .addServer =
                    [this] { spawnGuarded(router->push(QStringLiteral("/add-server"), {})); },
                .serversTab = [this, tabs, database, clientId]() -> QWidget* {
                    servers = new ServersTab({.database = database,
                                              .clientId = clientId,
                                              .current = m_current,
                                              .connector = m_connector,
                                              .tabs = tabs,
                                              .clock = &Clock::system()});
                    return servers;
                },
            };
            homeScreen = new HomeScreen(std::move(context));
            return homeScreen;
        };
        window.resize(800, 700);
        router = new Router({Route{QStringLiteral("/"), QStringLiteral("home"), home},
                             AddServerScreen::getRoute(container)},
                            &window);
        router->setGeometry(window.rect());
        snackBar = new SnackBarHost(&window);
        container.read(navigatorKeyProvider)->attach(*router);
        container.read(scaffoldMessengerKeyProvider)->attach(*snackBar);
        router->go(QStringLiteral("/"));
        window.show();
        QApplication::processEvents();
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    ~BenchWindow() {
        // The pages go before the container that their watches point into.
        delete router;
    }

    // The add-server screen while it shows, else nullptr.
    AddServerScreen* addScreen() const {
        return qobject_cast<AddServerScreen*>(router->currentPage());
    }
    bool showsHome() const { return router->currentPage() == homeScreen; }

    ProviderContainer container;
    QWidget window;
    Router* router = nullptr;
    SnackBarHost* snackBar = nullptr;
    HomeScreen* homeScreen = nullptr;
    // Made when its tab first shows.
    ServersTab* servers = nullptr;

private:
    QTemporaryDir m_preferences;
    std::unique_ptr<RemoteWorker> m_sync;
    std::shared_ptr<StateController<CurrentVpnState>> m_current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<VpnConnectorState>> m_connector =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
};

}  // namespace BenchSupport
