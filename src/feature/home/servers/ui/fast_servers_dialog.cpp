/*
 * Watches the speed tester's state and turns a published result into either a dialog or a message
 * that no server answered. A result with servers raises the shared shown flag, copies the first
 * few servers and opens the dialog from a zero timer. The coroutine then waits for the dialog to
 * end, takes the result back, lowers the flag and hands on a pick. That order matters, because the
 * flag is what stops state changes in between from opening a second dialog.
 */
#include "feature/home/servers/ui/fast_servers_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "feature/home/servers/ui/server_row_button.h"
#include "feature/home/show_case_repository.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/dialog/dialog_panel.h"
#include "view/dialog/open_modal.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

FastServersDialog* FastServersDialog::create(ProviderContainer& container, Pick pick,
                                             QWidget* parent) {
    // Without a tester there is no result to watch, so callers must be ready for a null pointer.
    const auto tester = readIfProvided(container, speedTesterNotifierProvider);
    if (!tester) {
        return nullptr;
    }
    const auto preferences = container.read(sharedPreferencesRepositoryProvider);
    const auto showCase = readIfProvided(container, showCaseRepositoryProvider);
    return new FastServersDialog(
        {
            .tester = tester,
            .shown = container.read(fastServersDialogShownProvider),
            .clearBestServers = [tester] { tester->clearBestServers(); },
            .nextStep =
                [showCase] {
                    if (showCase) {
                        showCase->nextStep();
                    }
                },
            .pick = std::move(pick),
            .debugView = [preferences] { return preferences->isDebugViewMode(); },
            .noneAnswered =
                [messenger = container.read(scaffoldMessengerKeyProvider)] {
                    // The messenger is looked up when the message is due, not when the context is
                    // built, and with none present the message is dropped.
                    if (Messenger* shown = messenger->current()) {
                        shown->showSnackBar(shown->texts().noServerAnswered());
                    }
                },
        },
        parent);
}

FastServersDialog::FastServersDialog(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("fastServersDialogHost"));
    hide();
    listenWhileAlive(this, *m_context.tester,
                     [this](const SpeedTesterState& state) { onTesterChanged(state); });
}

void FastServersDialog::onTesterChanged(const SpeedTesterState& state) {
    // Three cases are told apart: no result at all, an empty result, and a result with servers.
    // Only the empty one comes in here, and only while no dialog is up.
    if (state.bestVPNServers && state.bestVPNServers->empty() && !m_context.shown->isShown) {
        // Outside the listener: taking the result back changes the state it reports.
        QTimer::singleShot(0, this, [this] {
            // The state is read again because it may have changed before the timer fires: a new
            // search may have brought servers, or an earlier queued call may already have taken
            // the empty result back.
            const auto& now = m_context.tester->state().bestVPNServers;
            if (!now || !now->empty()) {
                return;
            }
            if (m_context.clearBestServers) {
                m_context.clearBestServers();
            }
            if (m_context.noneAnswered) {
                m_context.noneAnswered();
            }
        });
        return;
    }
    if (!state.bestVPNServers || state.bestVPNServers->empty() || m_context.shown->isShown) {
        return;
    }
    // Raised before the timer is queued, not when the dialog opens, so a further state change in
    // between does not queue a second dialog.
    m_context.shown->isShown = true;
    const auto& found = *state.bestVPNServers;
    // Copies are needed because the tester's state may change before the timer fires. With 7 found
    // the first 4 are taken, with 2 both; the minimum keeps the end iterator inside the list.
    std::vector<VpnWithStatus> servers(
        found.begin(),
        found.begin() + static_cast<std::ptrdiff_t>(std::min(found.size(), shownServers)));
    // After the frame that shows the search's end, so the tutorial's step finds the dialog.
    QTimer::singleShot(0, this, [this, servers = std::move(servers)]() mutable {
        if (m_context.nextStep) {
            m_context.nextStep();
        }
        spawnGuarded(open(std::move(servers)));
    });
}

QCoro::Task<void> FastServersDialog::open(std::vector<VpnWithStatus> servers) {
    // The widget can be destroyed while the dialog is open. This guard lives in the coroutine's
    // frame, so it can be checked after the wait before a member is touched.
    QPointer<FastServersDialog> self = this;
    const auto debugView = m_context.debugView;
    QCoro::Task<std::optional<VpnWithStatus>> shown = dialog(this, std::move(servers), debugView);
    const std::optional<VpnWithStatus> picked = co_await shown;
    if (!self) {
        co_return;
    }
    // Dismissed beside the dialog counts as closed: the result is taken back either way.
    if (m_context.clearBestServers) {
        m_context.clearBestServers();
    }
    // Lowered only after the result is taken back; the other way round, a state change still
    // carrying the old servers could open the dialog again.
    m_context.shown->isShown = false;
    if (picked) {
        selectVpn(*picked);
    }
}

void FastServersDialog::selectVpn(const VpnWithStatus& server) {
    if (m_context.pick) {
        m_context.pick(server);
    }
}

QCoro::Task<std::optional<VpnWithStatus>> FastServersDialog::dialog(
    QWidget* context, std::vector<VpnWithStatus> servers, std::function<bool()> debugView) {
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("fastServersDialog"));

    auto* top = new QWidget;
    auto* header = new QHBoxLayout(top);
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new TextLabel(InterfaceLanguage::texts().theBestServerDialogTitle(),
                                CustomTypography::h20b());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                    panel->style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    close->setAutoRaise(true);
    header->addWidget(title, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    panel->setTitle(top);
    // An empty value ends the dialog without a pick, which the caller receives as no server.
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { panel->finish(std::any()); });

    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (VpnWithStatus& server : servers) {
        // The row takes the server over, so the click handler below asks the row for it; the
        // moved-from element must not be read again.
        auto* row = new ServerRowButton(std::move(server), {.debugView = debugView});
        // The count is still zero only before the first row is added, so that row alone gets the
        // name.
        if (rows->count() == 0) {
            row->setObjectName(QStringLiteral("fastServerRow"));
        }
        QObject::connect(row, &QAbstractButton::clicked, panel,
                         [panel, row] { panel->finish(row->server()); });
        rows->addWidget(row);
    }
    panel->setContent(content, false);

    QCoro::Task<std::optional<VpnWithStatus>> shown = openModal<VpnWithStatus>(context, panel);
    // The panel's handlers finish the dialog, which resumes this coroutine with the server or with
    // nothing.
    const std::optional<VpnWithStatus> picked = co_await shown;
    co_return picked;
}
