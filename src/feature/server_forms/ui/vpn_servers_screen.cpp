/*
 * Runs the manual server form: it mirrors the notifier's state in the widgets and sends the user's
 * actions back to the notifier. A changed state comes back through the listener to onStateChanged,
 * which sets the protocol, share and save controls and has showView update or replace the
 * protocol's view. Saving, WARP registration and the question on leaving are coroutines, so they
 * hold the screen by QPointer or the notifier by shared_ptr across their waits. The constructor
 * fills the notifier before it starts to listen, so that the first state shown is already the one
 * to edit.
 */
#include "feature/server_forms/ui/vpn_servers_screen.h"

#include <exception>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/crash_reporter.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/server_forms/server_form_messages.h"
#include "feature/server_forms/ui/shadow_socks_screen.h"
#include "feature/server_forms/ui/socks_screen.h"
#include "feature/server_forms/ui/ssh_tunnel_screen.h"
#include "feature/server_forms/ui/trojan_screen.h"
#include "feature/server_forms/ui/vless_screen.h"
#include "feature/server_forms/ui/vmess_screen.h"
#include "feature/server_forms/ui/warp_screen.h"
#include "feature/server_forms/ui/wire_guard_screen.h"
#include "feature/server_forms/vpn_server_form_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/storage_failure_message.h"
#include "l10n/view/interface_language.h"
#include "view/components/bordered_drop_down_button.h"
#include "view/components/container_box.h"
#include "view/components/raised_button.h"
#include "view/components/unsaved_changes_dialog.h"

namespace {

const Logger& vpnServersScreenLog() {
    return Logger::get("VpnServersScreen");
}

// The titles are looked up in the current language at each call, which is why applyTexts asks for
// the items again.
std::vector<DropDownItem<VPNProtocol>> protocolItems() {
    std::vector<DropDownItem<VPNProtocol>> items;
    for (VPNProtocol protocol : VPNProtocols::dropDownOptions()) {
        items.push_back({protocol, VPNProtocols::getTitle(protocol, InterfaceLanguage::texts())});
    }
    return items;
}

// The view's identity: the variant and the id of the server being edited.
std::optional<QString> identityKey(const VpnServerFormState& state) {
    // The none state has no view and so no key. m_viewKey starts out empty too, so a screen opened
    // on this state builds nothing.
    if (std::holds_alternative<NoneFormState>(state)) {
        return std::nullopt;
    }
    // A form without a uuid ends in the bare dash: for a variant named "a" the key is "a-", and
    // with the uuid "42" it is "a-42". Going from one to the other therefore makes a new view.
    const std::string variant =
        std::visit([](const auto& s) { return std::string(s.variantName); }, state);
    return QString::fromStdString(variant + "-" + ServerForm::uuid(state).value_or(""));
}

// Without a current messenger the text is dropped, so callers need no check of their own.
void showSnackBar(ProviderContainer& container, const QString& text) {
    if (Messenger* messenger = container.read(scaffoldMessengerKeyProvider)->current()) {
        messenger->showSnackBar(text);
    }
}

// A registration the service did not give is said in words; anything else also goes on to the
// guarded zone as a fault.
QCoro::Task<void> registerWarp(ProviderContainer& container,
                               std::shared_ptr<VpnServerFormNotifier> notifier) {
    // The exception is kept because it is needed twice below: for the words in the snack bar and
    // for telling the kinds of failure apart.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> registering = notifier->generateAndSaveWarpAccount();
        co_await std::move(registering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    showSnackBar(container,
                 ServerFormMessages::warpRegistrationFailure(failure, InterfaceLanguage::texts()));
    try {
        std::rethrow_exception(failure);
    } catch (const WarpRegistrationError& error) {
        vpnServersScreenLog().fine("The WARP account was not created", error);
        co_return;
    } catch (...) {
    }
    // Failures other than WarpRegistrationError get here and leave the task, which makeView
    // started through spawnGuarded.
    std::rethrow_exception(failure);
}

ProtocolFormView* makeView(ProviderContainer& container,
                           const std::shared_ptr<VpnServerFormNotifier>& shared,
                           const VpnServerFormState& state) {
    VpnServerFormNotifier& notifier = *shared;
    // The WARP action holds the notifier weakly, so a view does not keep it alive. A press locks
    // it, and registerWarp then owns a share until the registration ends; if the notifier is gone,
    // the press does nothing.
    const std::weak_ptr<VpnServerFormNotifier> registering = shared;
    const ProtocolFormView::OnChanged onChanged = [&notifier](VpnServerFormState next) {
        notifier.updateState(std::move(next));
    };
    return std::visit(
        [&](const auto& s) -> ProtocolFormView* {
            using Variant = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<Variant, VmessFormState>) {
                return new VmessScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, VlessFormState>) {
                return new VlessScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, TrojanFormState>) {
                return new TrojanScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, ShadowsocksFormState>) {
                return new ShadowSocksScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, Socks5FormState>) {
                return new SocksScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, SshFormState>) {
                return new SSHTunnelScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, WireguardFormState>) {
                return new WireGuardScreen(s, onChanged);
            } else if constexpr (std::is_same_v<Variant, WarpFormState>) {
                return new WarpScreen(
                    s,
                    [&container, registering] {
                        if (auto registrar = registering.lock()) {
                            spawnGuarded(registerWarp(container, std::move(registrar)));
                        }
                    },
                    [&container] { container.read(homeTabProvider)->select(HomeTab::servers); });
            } else {
                // NoneFormState ends here. A new variant without a branch above would compile as
                // well and show no view.
                return nullptr;
            }
        },
        state);
}

// Both parameters are taken by value, so the coroutine owns them while the capture is awaited.
// With a null reporter it finishes without doing anything.
QCoro::Task<void> report(std::shared_ptr<CrashReporter> reporter, std::string message) {
    if (!reporter) {
        co_return;
    }
    QCoro::Task<void> capturing = reporter->captureException(std::move(message), "");
    co_await std::move(capturing);
}

}  // namespace

VpnServersScreen::VpnServersScreen(ProviderContainer& container, const std::optional<Vpn>& server,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.watch(vpnServerFormNotifier)),
      m_viewHolder(new QWidget),
      m_share(new QCheckBox),
      m_save(new RaisedButton(QString())) {
    if (server) {
        // An exception here does not stop the screen from opening: it is logged, and the form
        // shows whatever state the notifier then has.
        try {
            m_notifier->setState(
                {.id = server->id, .vpnSpecification = server->vpnSpecification()});
        } catch (const std::exception& error) {
            vpnServersScreenLog().warning("The stored server cannot be edited in the form", error);
        }
    }
    m_protocol = new BorderedDropDownButton<VPNProtocol>(
        QString(), protocolItems(), ServerForm::vpnProtocol(m_notifier->state()),
        [this](VPNProtocol protocol) { m_notifier->setState({.protocol = protocol}); });
    m_protocol->setObjectName(QStringLiteral("vpnProtocol"));
    m_share->setObjectName(QStringLiteral("share"));
    m_save->setObjectName(QStringLiteral("save"));
    auto* viewLayout = new QVBoxLayout(m_viewHolder);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_viewBox = new ContainerBox(m_viewHolder);
    // The box stays hidden until showView has a view to put in it, so the none state shows no
    // empty box.
    m_viewBox->setVisible(false);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    layout->addWidget(new ContainerBox(m_protocol));
    layout->addWidget(m_viewBox);
    layout->addWidget(m_share);
    layout->addWidget(m_save);
    layout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // clicked is emitted for the user's presses but not for setChecked, so onStateChanged can set
    // the box without writing back to the notifier.
    connect(m_share, &QCheckBox::clicked, this,
            [this](bool checked) { m_notifier->setPublic(checked); });
    connect(m_save, &RaisedButton::clicked, this, &VpnServersScreen::onSaveClicked);
    applyTexts();
    // The listener runs once right here, during construction, so every widget that onStateChanged
    // touches must exist by this point.
    listenWhileAlive(
        this, *m_notifier, [this](const VpnServerFormState& state) { onStateChanged(state); },
        StateNotifier<VpnServerFormState>::Fire::Immediately);
}

VpnServersScreen::~VpnServersScreen() = default;

void VpnServersScreen::applyTexts() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    m_protocol->setLabel(texts.vpnProtocolType());
    m_protocol->setItems(protocolItems());
    m_share->setText(texts.vpnAddressUrlPublicly());
    m_save->setText(texts.save());
}

// The screen's own texts change at once, the protocol view's on a queued call. `this` is the
// context of that call, so Qt drops it if the screen is destroyed first.
void VpnServersScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        applyTexts();
        // The state holds everything typed, so a view made anew in the new language loses nothing.
        // It is made on the next turn: the event is still on its way to the other windows, among
        // them the old view's drop-down lists, which must not go before it has reached them.
        QMetaObject::invokeMethod(
            this, [this] { showView(m_notifier->state(), true); }, Qt::QueuedConnection);
    }
}

void VpnServersScreen::onStateChanged(const VpnServerFormState& state) {
    m_protocol->setValue(ServerForm::vpnProtocol(state));
    // The keys must be compared before showView stores the new one. An edit leaves the key as it
    // was and updates the view in place; another variant or uuid replaces the view.
    showView(state, identityKey(state) != m_viewKey);
    const VPNProtocol protocol = ServerForm::vpnProtocol(state);
    // The none state has nothing to store, and the WARP view acts through its own button, so both
    // go without Share and Save.
    const bool savable = protocol != VPNProtocol::none && protocol != VPNProtocol::warp;
    m_share->setVisible(savable);
    m_share->setChecked(ServerForm::isPublic(state));
    m_save->setVisible(savable);
}

// changeEvent asks for a rebuild with an unchanged key, so the decision is left to the caller.
// Without a rebuild the present view just takes the state, and with no view nothing happens.
void VpnServersScreen::showView(const VpnServerFormState& state, bool rebuild) {
    if (!rebuild) {
        if (m_view) {
            m_view->setState(state);
        }
        return;
    }
    // Deleting a widget also takes it out of its parent and layout, and deleting nullptr does
    // nothing. The old view goes before the new one is made, so the holder has at most one.
    delete m_view;
    m_view = makeView(m_container, m_notifier.shared(), state);
    m_viewKey = identityKey(state);
    if (m_view) {
        m_viewHolder->layout()->addWidget(m_view);
        // A widget added to a shown parent would only show on the next turn of the event loop.
        m_view->show();
    }
    m_viewBox->setVisible(m_view != nullptr);
}

QCoro::Task<bool> VpnServersScreen::mayLeave() {
    if (!m_notifier->hasUnsavedEntries()) {
        co_return true;
    }
    // The screen may be destroyed while the dialog is open; the pointer is then null, and no
    // member may be used after the wait.
    const QPointer<VpnServersScreen> self(this);
    QCoro::Task<std::optional<bool>> asking = UnsavedChangesDialog::openDialog(this);
    const std::optional<bool> save = co_await std::move(asking);
    if (!self || !save) {
        co_return false;
    }
    // The save runs on its own and may still be refused, so the answer is false; save itself
    // closes the route once it succeeds.
    if (*save) {
        self->onSaveClicked();
        co_return false;
    }
    co_return true;
}

void VpnServersScreen::onSaveClicked() {
    if (m_saving) {
        return;
    }
    // Set before the task starts, so a second press cannot submit again. save clears it once the
    // submit has ended, with or without an error.
    m_saving = true;
    spawnGuarded(save(this));
}

// Static, with the screen passed as a QPointer, because the task can outlive the screen. What it
// needs from the screen is taken before the first wait; afterwards `screen` must be checked before
// each use.
QCoro::Task<void> VpnServersScreen::save(QPointer<VpnServersScreen> screen) {
    ProviderContainer& container = screen->m_container;
    const std::shared_ptr<VpnServerFormNotifier> notifier = screen->m_notifier.shared();
    // C++ allows no co_await inside a catch handler, so the failure is stored here and sorted out
    // below, where the report can be awaited.
    std::exception_ptr failure;
    VpnServerFormNotifier::Saved saved = VpnServerFormNotifier::Saved::nothing;
    try {
        QCoro::Task<VpnServerFormNotifier::Saved> submit = notifier->submit();
        saved = co_await std::move(submit);
    } catch (...) {
        failure = std::current_exception();
    }
    const AppLocalizations& texts = InterfaceLanguage::texts();
    // Comes before the outcome is looked at, so that Save works again after a refusal or another
    // failure too.
    if (screen) {
        screen->m_saving = false;
    }
    if (!failure) {
        if (screen) {
            showSnackBar(container, saved == VpnServerFormNotifier::Saved::updated
                                        ? texts.yourVpnUpdatedSuccessfully()
                                        : texts.yourVpnAddedSuccessfully());
            if (QWidget* focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
        }
        // Done even if the screen has gone, since the server is stored either way. The pop below
        // does need the screen: without it, the current route would be a different one.
        container.read(homeTabProvider)->select(HomeTab::servers);
        if (screen) {
            if (Navigation* navigation = container.read(navigatorKeyProvider)->current()) {
                navigation->pop();
            }
        }
        co_return;
    }

    // Rethrowing sorts the failure by type. Refusals end the task here; a DatabaseError counts as
    // a duplicate only for a broken unique constraint, and other types keep the flag false.
    bool duplicate = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ServerFormRefused& refused) {
        // What the user typed, not a fault: shown at the fields, not reported.
        if (screen) {
            screen->showRefusals(refused.refusals());
        }
        co_return;
    } catch (const DatabaseError& error) {
        duplicate = error.isUniqueConstraint();
    } catch (...) {
    }
    // The most specific message wins: duplicate first, then the storage message if there is one,
    // then the general failure. It needs no screen, as the messenger comes from the container.
    showSnackBar(container,
                 duplicate
                     ? texts.yourVPNIsAlreadyAdded()
                     : storageFailureMessage(failure, texts).value_or(texts.yourVpnAddedFailure()));
    const std::string message = "Adding new vpn: " + describeError(failure);
    vpnServersScreenLog().fine(message);
    QCoro::Task<void> reporting =
        report(readIfProvided(container, crashReporterProvider), message + ".");
    co_await std::move(reporting);
}

void VpnServersScreen::showRefusals(const std::vector<FieldRefusal>& refusals) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    std::map<std::string, QString> messages;
    // emplace does not overwrite, so a field refused twice keeps the message of its first refusal:
    // with two entries for one field, the second is ignored.
    for (const FieldRefusal& refusal : refusals) {
        messages.emplace(refusal.field, ServerFormMessages::refusal(refusal.problem, texts,
                                                                    InterfaceLanguage::format()));
    }
    // The view marks its fields and returns the one to go to, which is scrolled into sight and
    // focused. With no view or no such field, the snack bar alone tells of the refusal.
    QWidget* first = m_view ? m_view->showRefusals(messages) : nullptr;
    if (first) {
        m_scroll->ensureWidgetVisible(first);
        first->setFocus(Qt::OtherFocusReason);
    }
    showSnackBar(m_container, texts.formFieldsRefused());
}
