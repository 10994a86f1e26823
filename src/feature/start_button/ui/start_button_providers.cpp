/*
 * Wires the start button's notifier to the rest of the program. When the provider is built it
 * reads the notifiers, repositories and settings it needs from the container, then packs them into
 * a table of small functions, so the notifier calls those and needs no container. Values that can
 * change, such as the settings or the connection status, are read inside the functions, at the
 * moment of each call. The advertising repository is optional, and the functions that use it do
 * nothing without it.
 */
#include "feature/start_button/ui/start_button_providers.h"

#include <QWidget>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/provider/read_if_provided.h"
#include "core/app/config.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/advertising_repository.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/listed_server.h"
#include "feature/settings/settings_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/admin_privilege_dialog.h"

namespace {

// The pointer is taken by value so that the coroutine's frame holds its own copy, which turns null
// if the object is destroyed. A null context, or one that is no widget, counts as a refusal and
// opens no dialog.
QCoro::Task<bool> askForProxyMode(QPointer<QObject> context) {
    auto* widget = qobject_cast<QWidget*>(context.data());
    if (!widget) {
        co_return false;
    }
    auto asking = AdminPrivilegeDialog::openDialog(widget);
    // The widget may be gone once this resumes, so nothing below touches it. A dialog that gives
    // no answer counts as a no.
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.value_or(false);
}

// A missing flag and one stored with another type both read as false, so the caller initializes
// the ads again and does not fail on a bad preference.
bool adsInitialized(const SharedPreferences& preferences) {
    try {
        return preferences.getBool(PreferenceKeys::adMobInitialized).value_or(false);
    } catch (const TypeError&) {
        return false;
    }
}

}  // namespace

const Provider<StartButtonNotifier> startButtonNotifier{
    "startButtonNotifier", [](ProviderContainer& container) {
        // All reads from the container happen while the notifier is built: the functions below
        // capture what was read, never the container, which is only a reference here.
        const auto connector = container.read(vpnConnectorNotifier);
        const auto current = container.read(currentVpnNotifier);
        const auto settings = container.read(settingsNotifierProvider);
        const auto tester = container.read(speedTesterNotifierProvider);
        const auto status = container.read(vpnConnectionStatusProvider);
        const auto preferences = container.read(sharedPreferencesProvider);
        const auto ads = readIfProvided(container, advertisingRepositoryProvider);
        // The public address and its place, stored for the connection events.
        readIfProvided(container, myLocationProvider);
        // Lives for the run, as this does.
        container.read(droppedServerNoticeProvider);
        // The first two members are plain pointers that own nothing. Functions further down
        // capture `current` and `connector` themselves, and so hold on to the objects for as long
        // as the notifier keeps those functions.
        return std::make_shared<StartButtonNotifier>(StartButtonNotifier::Dependencies{
            .current = current.get(),
            .connector = connector.get(),
            .visible = container.read(startButtonStateProvider),
            .hasRightsForTheMode =
                [connector, settings] {
                    return connector->appRunAsRootInVPNMode(settings->state());
                },
            .askForProxyMode =
                [](QObject* context) { return askForProxyMode(QPointer<QObject>(context)); },
            .switchToProxyMode = [settings]() -> QCoro::Task<void> {
                // The mode is set before submit(), which takes no argument and so works from the
                // state the settings already hold.
                settings->setConnectionMode(ConnectionMode::proxy);
                settings->submit();
                co_return;
            },
            .initializeAdsIfNeeded = [ads, preferences]() -> QCoro::Task<void> {
                if (!ads || adsInitialized(*preferences)) {
                    co_return;
                }
                // The captures belong to the lambda object, not to the coroutine's frame, so they
                // are used only before the wait and nothing after it reads them.
                auto initializing = ads->initialize();
                co_await std::move(initializing);
            },
            .offerAd =
                [ads] {
                    if (ads) {
                        // Handed over, not awaited: this function is no coroutine and gives its
                        // caller no result of the load.
                        spawnGuarded(ads->loadInterstitialAd(10));
                    }
                },
            .findFastest =
                [tester, status](std::optional<StartButtonNotifier::Choice> known) {
                    return tester->getFastestVPN(std::move(known), status->state().isConnected);
                },
            .listedRow =
                [database = container.read(databaseProvider),
                 clientId = container.read(configProvider)->clientId](const Vpn& server) {
                    return ListedServer::rowOf(database->vpnDao(), clientId, server);
                },
            .makeCurrent =
                [current](const StartButtonNotifier::Choice& choice) {
                    current->setVpn(choice.vpn, choice.status);
                },
            .announceSwitch = [announcer = container.read(serverSwitchAnnouncerProvider)](
                                  const Vpn& failed,
                                  const Vpn& chosen) { announcer->announce(failed, chosen); },
            .pushFailedConnection =
                [connector, settings] {
                    return connector->pushFailedConnection(settings->state());
                },
            .setNotificationContent = [connector](const Vpn& vpn) -> QCoro::Task<void> {
                // Fetched on each call, not captured when the notifier is built, as are the
                // language's format and the country's name in it.
                const AppLocalizations& texts = InterfaceLanguage::texts();
                connector->setNotificationContent(
                    texts.stop().toStdString(),
                    texts
                        .vpnNotificationContentText(
                            QString::fromStdString(vpn.countryName(InterfaceLanguage::format())))
                        .toStdString(),
                    texts.vpnNotificationContentTitle().toStdString());
                co_return;
            },
            .startVpn =
                [connector, settings](const CurrentVpnState& state) {
                    return connector->start(state, settings->state());
                },
            .stopVpn = [connector] { return connector->stop(); },
            .searchRunsForStart = [tester] { return tester->state().startClicked.value_or(false); },
            .stopSearch = [tester] { tester->stopSpeedTester(); },
            .clientId = container.read(configProvider)->clientId,
            .clock = &Clock::system(),
        });
    }};
