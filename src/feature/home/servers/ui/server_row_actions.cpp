/*
 * Binds the entries of a server row's menu to the services found in the provider container. Test,
 * edit and the QR dialog are coroutines started through spawnGuarded and left to run, while copy,
 * share, remove and the copy of the details are plain calls made inside the click. The callbacks
 * hold the container by address, so it has to outlive every menu built from them. Nothing is
 * returned to the menu: an outcome shows as a snack bar, as the mark of a running test or as a
 * change in the database.
 */
#include "feature/home/servers/ui/server_row_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "base/async/scope_exit.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "core/assets/constants.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/services/share_service.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/share_link/own_link_codec_provider.h"
#include "core/utils/utils.h"
#include "feature/add_server/server_form_type.h"
#include "feature/home/servers/server_tests_running.h"
#include "feature/server_forms/vpn_server_form_notifier.h"
#include "feature/server_forms/vpn_server_form_providers.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "feature/subscription/ui/subscription_qr_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

// The link is made from the config alone, so the row has to arrive with its config loaded.
QString shareMessage(ProviderContainer& container, const Vpn& vpn) {
    const std::string link = container.read(ownLinkCodecProvider)->serverLink(vpn.config);
    return Utils::generateShareMessage(link, InterfaceLanguage::texts());
}

// With no messenger at hand the text is dropped, not kept for later.
void tell(ProviderContainer& container, const QString& text) {
    if (Messenger* messenger = container.read(scaffoldMessengerKeyProvider)->current()) {
        messenger->showSnackBar(text);
    }
}

// The row shows a spinner while its server is tested and then the delay stored by the test; a
// server that did not answer is also told in words.
QCoro::Task<void> test(ProviderContainer& container, VpnWithStatus row) {
    const auto running = container.read(serverTestsRunningProvider);
    const auto tester = container.read(speedTesterNotifierProvider);
    // Copied out before the row is moved into the tester, since the mark still needs the id when
    // the test ends.
    const std::string id = row.vpn.id.value_or(std::string());
    VpnWithStatus tested;
    {
        // The inner block sets how long the mark lasts: the guard takes it off as the block
        // closes, also when the test throws. The spinner is therefore gone before a failure is
        // told.
        running->begin(id);
        const ScopeExit testEnded([&running, &id] { running->end(id); });
        const auto& sites = Constants::connectionTestUrl();
        auto testing =
            tester->testVPNServerDownloadSpeed(std::move(row), sites.front(), 3, 1, true);
        tested = co_await std::move(testing);
    }
    // A missing status, a missing speed and a speed of zero or less all count as no answer: a
    // status without yourSpeed gives 0, and 0 <= 0 shows the message.
    if (!tested.status || tested.status->yourSpeed.value_or(0) <= 0) {
        tell(container, InterfaceLanguage::texts().serverTestFailed());
    }
}

// The form stays while the edit route is open: nobody else may watch it before the route shows.
QCoro::Task<void> edit(ProviderContainer& container, VpnWithStatus row) {
    auto form = container.watch(vpnServerFormNotifier);
    // The form is filled and set to the manual tab before the route is pushed, so the page finds
    // the server's values when it is built.
    form->setState({.id = row.vpn.id, .vpnSpecification = row.vpn.vpnSpecification()});
    container.read(serverFormTypeTabProvider)->select(ServerFormType::manual);
    Navigation* navigation = container.read(navigatorKeyProvider)->current();
    if (!navigation) {
        co_return;
    }
    QCoro::Task<std::any> pushed = navigation->push(QStringLiteral("/add-server"));
    // The result is dropped. The wait keeps `form` in the coroutine's frame, and so its state in
    // use, until the route closes.
    co_await pushed;
}

}  // namespace

namespace ServerRowActions {

ServerRowMenu::Actions fromContainer(ProviderContainer& container, QWidget* context) {
    ProviderContainer* c = &container;
    // A QPointer turns null when the widget is destroyed, so a late click cannot pass on a
    // dangling parent.
    QPointer<QWidget> over = context;
    return {
        .test = [c](const VpnWithStatus& row) { spawnGuarded(test(*c, row)); },
        .qrCode =
            [c, over](const VpnWithStatus& row) {
                // The QR code holds the bare link, while copy and share put the same link into a
                // message.
                const std::string link = c->read(ownLinkCodecProvider)->serverLink(row.vpn.config);
                spawnGuarded(SubscriptionQrDialog::openDialog(over, QString::fromStdString(link)));
            },
        .copy =
            [c](const VpnWithStatus& row) {
                QGuiApplication::clipboard()->setText(shareMessage(*c, row.vpn));
                tell(*c, InterfaceLanguage::texts().copiedClipboard());
            },
        .share =
            [c](const VpnWithStatus& row) {
                // The share service is optional in a run; without it the entry does nothing.
                if (const auto share = readIfProvided(*c, shareServiceProvider)) {
                    share->share(shareMessage(*c, row.vpn), InterfaceLanguage::texts().appName());
                }
            },
        .edit = [c](const VpnWithStatus& row) { spawnGuarded(edit(*c, row)); },
        .remove =
            [c](const VpnWithStatus& row) {
                // The delete goes by id and happens at once, with no question asked here; a row
                // without an id is left alone.
                if (row.vpn.id) {
                    c->read(databaseProvider)->vpnDao().hardDelete(*row.vpn.id);
                }
            },
        .copyDetails =
            [c](const VpnWithStatus& row) {
                QGuiApplication::clipboard()->setText(QString::fromStdString(row.vpn.toString()));
                tell(*c, QStringLiteral("Copied to your clipboard!"));
            },
    };
}

}  // namespace ServerRowActions
