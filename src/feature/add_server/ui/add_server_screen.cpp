/*
 * Hosts the three ways of adding a server in one stack, with the chosen mode held in the shared
 * tab notifier and not in the screen. The initial link and the leave question both change modes by
 * calling select() on that notifier, and onTypeChanged() answers by making, showing or dropping
 * the widgets. The Url form and the QR reader share one AddServerNotifier, which is how a scanned
 * link reaches the form. Leaving by the arrow runs onBackClicked(), leave() and mayPop() in turn,
 * and the route is popped only after a yes.
 */
#include "feature/add_server/ui/add_server_screen.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/advertising_repository.h"
#include "core/services/crash_reporter.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/qr_reader_screen.h"
#include "feature/add_server/ui/radio_server_form_types.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/server_forms/ui/vpn_servers_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/ads/ad_banner_widget.h"
#include "view/components/screen_app_bar.h"

namespace {

// The banner slot of this screen.
constexpr int bannerPlacement = 1;

}  // namespace

Route AddServerScreen::getRoute(ProviderContainer& container) {
    return Route{QStringLiteral("/add-server"), QStringLiteral("add-server"),
                 [&container](const std::any& extra) -> QWidget* {
                     // The pointer form of any_cast gives null instead of throwing, so an absent
                     // extra or one of another type, such as a std::string, opens the screen with
                     // an empty link, which the constructor takes as none.
                     const auto* link = std::any_cast<QString>(&extra);
                     return new AddServerScreen(container, link ? *link : QString());
                 }};
}

// The Url form is built from m_notifier in the initializer list, so m_notifier has to stay
// declared before m_urlForm. Widgets made without a parent get one when the layout or the stack
// takes them.
AddServerScreen::AddServerScreen(ProviderContainer& container, QString initialLink, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.watch(addServerNotifier)),
      m_tab(container.read(serverFormTypeTabProvider)),
      m_initialLink(std::move(initialLink)),
      m_appBar(new ScreenAppBar(InterfaceLanguage::texts().connection())),
      m_modes(new QStackedWidget),
      m_urlForm(new AddServerUrlForm(AddServerUrlForm::Context{
          .notifier = m_notifier.shared(),
          .connection = container.read(vpnConnectionStatusProvider),
          .homeTab = container.read(homeTabProvider),
          .navigator = container.read(navigatorKeyProvider),
          .messenger = container.read(scaffoldMessengerKeyProvider),
          .crashReporter = readIfProvided(container, crashReporterProvider),
      })),
      m_manual(nullptr) {
    setObjectName(QStringLiteral("addServerScreen"));
    m_modes->addWidget(m_urlForm);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addWidget(new RadioServerFormTypes(m_tab));
    column->addWidget(m_modes, 1);
    if (auto advertising = readIfProvided(container, advertisingRepositoryProvider)) {
        column->addWidget(new AdBannerWidget(std::move(advertising), bannerPlacement));
    }
    connect(m_appBar, &ScreenAppBar::backClicked, this, &AddServerScreen::onBackClicked);
    // Firing at once puts the stack in the mode chosen last, which may already make the form by
    // hand or the reader here. It therefore has to come after m_modes and m_urlForm are set up.
    listenWhileAlive(
        this, *m_tab, [this](ServerFormType type) { onTypeChanged(type); },
        StateNotifier<ServerFormType>::Fire::Immediately);
    if (!m_initialLink.isEmpty()) {
        // The zero timer waits for the event loop, and with this as its context it does not fire
        // once the screen is gone.
        QTimer::singleShot(0, this, &AddServerScreen::showInitialLink);
    }
}

QWidget* AddServerScreen::currentMode() const {
    return m_modes->currentWidget();
}

void AddServerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_appBar->setTitle(InterfaceLanguage::texts().connection());
    }
    QWidget::changeEvent(event);
}

// The import takes its text from the notifier, not from the field, so the link is given to both.
// The mode is selected last, when the form already holds the link.
void AddServerScreen::showInitialLink() {
    m_urlForm->field()->setText(m_initialLink);
    m_notifier->setUrl(toStdString(m_initialLink));
    m_tab->select(ServerFormType::url);
}

void AddServerScreen::onTypeChanged(ServerFormType type) {
    if (type != ServerFormType::qrcode && m_qrReader) {
        // Leaving the QR mode lets go of the source.
        m_modes->removeWidget(m_qrReader);
        // Deferred because the reader holds m_tab and may itself have caused this change, with its
        // own code still on the stack. removeWidget() only takes it out of the stack, and the
        // QPointer turns null once the deletion has run.
        m_qrReader->deleteLater();
    }
    switch (type) {
        case ServerFormType::url:
            m_modes->setCurrentWidget(m_urlForm);
            break;
        case ServerFormType::manual:
            // Made once and then kept, so entries typed by hand survive a visit to another mode.
            if (!m_manual) {
                m_manual = new VpnServersScreen(m_container);
                m_modes->addWidget(m_manual);
            }
            m_modes->setCurrentWidget(m_manual);
            break;
        case ServerFormType::qrcode:
            if (!m_qrReader) {
                m_qrReader = new QRReaderScreen(m_notifier.shared(), m_tab,
                                                m_container.read(scaffoldMessengerKeyProvider));
                m_modes->addWidget(m_qrReader);
            }
            m_modes->setCurrentWidget(m_qrReader);
            break;
    }
}

void AddServerScreen::onBackClicked() {
    spawnGuarded(leave());
}

// Answers yes without asking when the form by hand was never made or holds nothing unsaved.
// Otherwise the answer is that of the form's mayLeave(). No member is used after the wait, so the
// screen may be destroyed while the question is open.
QCoro::Task<bool> AddServerScreen::mayPop() {
    if (!m_manual || !m_manual->notifier().hasUnsavedEntries()) {
        co_return true;
    }
    // The form the question is about, and where a save marks what it refuses.
    m_tab->select(ServerFormType::manual);
    QCoro::Task<bool> asking = m_manual->mayLeave();
    const bool mayGo = co_await std::move(asking);
    co_return mayGo;
}

QCoro::Task<void> AddServerScreen::leave() {
    // The question can stay open for long, and the screen may be closed by other means meanwhile.
    // The pointer is tested before the container is reached through it.
    const QPointer<AddServerScreen> self(this);
    QCoro::Task<bool> asking = mayPop();
    const bool mayGo = co_await std::move(asking);
    if (!self || !mayGo) {
        co_return;
    }
    if (Navigation* navigation = self->m_container.read(navigatorKeyProvider)->current()) {
        navigation->pop();
    }
}
