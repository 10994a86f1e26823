/*
 * Shows one subscription for editing above the live list of its servers, and hands the work to the
 * shared SubscriptionNotifier. Typing and switching write into the notifier's state at once, and
 * the state comes back through onStateChanged, which redraws the rows, the count in the title and
 * the progress mark. The input fields are filled just once, in the constructor, so the
 * subscription has to be opened in the notifier before the form is built. Deleting and updating
 * run as coroutines that can outlive the form, so they get what they need as arguments.
 */
#include "feature/subscription/ui/subscription_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/crash_reporter.h"
#include "feature/add_server/import_failure_message.h"
#include "feature/add_server/ui/import_success_message.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/server_row_actions.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/subscription/subscription_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/storage_failure_message.h"
#include "l10n/view/interface_language.h"
#include "view/components/accordion.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/container_box.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// How close to the end of the page the next page is asked for: a fifth of the screen's height.
constexpr int pagingShare = 5;

// The pattern is not anchored, so text around an address does not make it fail. The host needs at
// least one dot: a bare name such as localhost after the scheme is refused.
bool hasListAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(https?://(?:www\.)?[a-zA-Z0-9-]+(?:\.[a-zA-Z0-9-]+)+(?:/[^\s]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// Starts hidden and without a text; validate sets both.
TextLabel* errorLabel() {
    auto* label = new TextLabel(CustomTypography::body50r().withColor(AppColors::error));
    label->hide();
    return label;
}

// Made without a parent; the layout in makeForm gives it one, and with it an owner.
QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

// The route keeps a reference to the container, which therefore has to outlive it.
Route SubscriptionForm::getRoute(ProviderContainer& container) {
    return Route{
        QString::fromLatin1(location), QStringLiteral("subscription-form"),
        [&container](const std::any&) -> QWidget* { return new SubscriptionForm(container); }};
}

void SubscriptionForm::toNavigate(Navigation& navigation) {
    spawnGuarded(navigation.push(QString::fromLatin1(location)));
}

// m_downloaded is fixed here from the address at opening. Typing another address later changes
// neither which fields are shown nor whether validate looks at the address.
SubscriptionForm::SubscriptionForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.read(subscriptionNotifier)),
      m_downloaded(m_notifier->state().subscription.url.starts_with("http")),
      m_appBar(new ScreenAppBar(QString())),
      m_scroll(new QScrollArea),
      m_remark(field("remark")),
      m_remarkError(errorLabel()),
      m_manually(new BorderedSwitchListTile(QString(), QString(), false)),
      m_automatically(new BorderedSwitchListTile(QString(), QString(), false)),
      m_speedChecked(new BorderedSwitchListTile(QString(), QString(), false)),
      m_url(field("url")),
      m_urlError(errorLabel()),
      m_save(new RaisedButton(QString())),
      m_update(new RaisedButton(QString())),
      m_sort(new RaisedButton(QString())),
      m_rowActions(ServerRowActions::fromContainer(container, this)),
      m_debugView([preferences = container.read(sharedPreferencesRepositoryProvider)] {
          // Read anew at each call, so the row menu follows the setting as it is when the menu
          // opens.
          return preferences->isDebugViewMode();
      }) {
    m_list =
        new ServerListView({.ownDelay = true, .menuButton = true, .debugView = m_debugView}, true);
    setObjectName(QStringLiteral("subscriptionForm"));
    m_save->setObjectName(QStringLiteral("save"));
    m_update->setObjectName(QStringLiteral("update"));
    m_sort->setObjectName(QStringLiteral("sortBySpeed"));
    m_list->setObjectName(QStringLiteral("subscriptionServers"));
    // The widgets are filled before their signals are connected below, so filling them does not
    // write back into the state as if the user had edited it.
    const auto& subscription = m_notifier->state().subscription;
    m_remark->setText(toQString(subscription.remark.value_or(std::string())));
    m_url->setText(toQString(subscription.url));
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_manually->setValue(subscription.manuallyUpdate);
    m_automatically->setValue(subscription.automaticallyUpdate);
    m_speedChecked->setValue(subscription.isSpeedChecked);

    auto* deleteButton = new QToolButton;
    deleteButton->setObjectName(QStringLiteral("delete"));
    deleteButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"),
                                           style()->standardIcon(QStyle::SP_TrashIcon)));
    deleteButton->setAutoRaise(true);
    m_appBar->addAction(deleteButton);

    m_section = new Accordion(QString(), makeForm(), true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addWidget(m_section);
    auto* servers = new ContainerBox(m_list);
    servers->setObjectName(QStringLiteral("subscriptionServersBox"));
    column->addWidget(servers);
    // Takes up the spare height, so that a short list stays at the top of the page.
    column->addStretch();
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_scroll, 1);

    connect(m_appBar, &ScreenAppBar::backClicked, this, [this] {
        if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
            navigation->pop();
        }
    });
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        // The lambda captures nothing and gets its data as parameters: the lambda object is gone
        // once the coroutine first suspends, while parameters live on in the coroutine's frame.
        // The QPointer turns null if the form is destroyed while the dialog is open.
        spawnGuarded([](QPointer<SubscriptionForm> form, ProviderContainer* providers,
                        std::shared_ptr<SubscriptionNotifier> notifier) -> QCoro::Task<void> {
            QCoro::Task<std::optional<bool>> asked = DeleteConfirmationDialog::openDialog(form);
            const std::optional<bool> answer = co_await asked;
            const auto id = notifier->state().subscription.id;
            // No answer counts as a refusal, and without an id there is nothing to delete by.
            if (!answer.value_or(false) || !id) {
                co_return;
            }
            // If this throws, the pop below is not reached and the form stays open.
            notifier->deleteSubscription(*id);
            if (Navigation* navigation = providers->read(navigatorKeyProvider)->current()) {
                navigation->pop();
            }
        }(this, &m_container, m_notifier));
    });
    connect(m_remark, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->setSubscriptionRemark(toStdString(text)); });
    connect(m_url, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->setSubscriptionUrl(toStdString(text)); });
    connect(m_manually, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionManuallyUpdate(value); });
    connect(m_automatically, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionAutomaticallyUpdate(value); });
    connect(m_speedChecked, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionIsSpeedChecked(value); });
    connect(m_save, &RaisedButton::clicked, this, &SubscriptionForm::onSaveClicked);
    connect(m_update, &RaisedButton::clicked, this, &SubscriptionForm::onUpdateClicked);
    connect(m_sort, &RaisedButton::clicked, this, &SubscriptionForm::onSortClicked);
    connect(m_list, &ServerListView::menuRequested, this, &SubscriptionForm::showRowMenu);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SubscriptionForm::onScrolled);
    // The listener is called already during this line, so the list, the buttons and the title bar
    // must exist by now.
    listenWhileAlive(
        this, *m_notifier, [this](const SubscriptionState& state) { onStateChanged(state); },
        StateNotifier<SubscriptionState>::Fire::Immediately);
    // Sorting is optional: without a tester there is no run to follow, and onSortClicked returns
    // at once.
    if (const auto& tester = m_notifier->speedTester()) {
        listenWhileAlive(
            this, *tester, [this](const SpeedTesterState& state) { onTesterChanged(state); },
            StateNotifier<SpeedTesterState>::Fire::Immediately);
    }
    retranslate();
}

QWidget* SubscriptionForm::makeForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_remark);
    column->addWidget(m_remarkError);
    column->addWidget(m_manually);
    column->addWidget(m_automatically);
    column->addWidget(m_speedChecked);
    column->addWidget(m_url);
    column->addWidget(m_urlError);
    column->addWidget(m_save);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_update);
    buttons->addWidget(m_sort);
    column->addLayout(buttons);
    // A pasted or decrypted list is never downloaded: nothing to switch, edit or update.
    for (QWidget* part : {static_cast<QWidget*>(m_manually), static_cast<QWidget*>(m_automatically),
                          static_cast<QWidget*>(m_url), static_cast<QWidget*>(m_update)}) {
        // Called only now that these four parts sit in the form's layouts: in Qt, showing a widget
        // that has no parent yet would open it as a window of its own.
        part->setVisible(m_downloaded);
    }
    return form;
}

int SubscriptionForm::serverRows() const {
    return static_cast<int>(m_listed);
}

QMenu* SubscriptionForm::showRowMenu(const VpnWithStatus& server, const QPoint& globalPosition) {
    return ServerRowMenu::popup(server, true, m_debugView(), m_rowActions, this, globalPosition);
}

// The texts are set by hand, so a change of language has to set them all again; the base class
// still gets every event.
void SubscriptionForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Also called when the rows change, because the title carries their number. That number counts the
// rows delivered so far: with 40 of 100 servers loaded the title says 40.
void SubscriptionForm::retranslate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const DisplayFormat& format = InterfaceLanguage::format();
    m_appBar->setTitle(texts.subscriptionGroup() + QStringLiteral(" (") +
                       format.isolated(format.number(m_listed)) + QLatin1Char(')'));
    m_section->setTitle(texts.editForm());
    m_remark->setPlaceholderText(texts.remark());
    m_remark->setToolTip(texts.remark());
    m_manually->setTitle(texts.updateManually());
    m_automatically->setTitle(texts.updateAutomatically());
    m_speedChecked->setTitle(texts.enableSortingSpeed());
    m_url->setPlaceholderText(isolateLatinRuns(format, texts.urlHint()));
    m_url->setToolTip(texts.url());
    m_save->setText(texts.save());
    // During a refresh the button shows a progress indicator in place of its text, so the text is
    // left alone.
    if (!m_updating) {
        m_update->setText(texts.update());
    }
    m_sort->setText(texts.sortYourVpnBySpeed());
}

void SubscriptionForm::onStateChanged(const SubscriptionState& state) {
    // Compared with the value shown last, so that an edit in the form does not build a new
    // indicator at each keystroke.
    if (state.updating != m_updating) {
        m_updating = state.updating;
        m_update->setLabelWidget(m_updating ? new ProgressIndicator(24) : nullptr);
    }
    // Follows the switch as it stands in the state, before the edit is saved.
    m_sort->setVisible(state.subscription.isSpeedChecked);
    // The edits of the form change the state too: the rows are redrawn only when they changed.
    if (m_rows && *m_rows == state.vpns) {
        // Not reached while m_rows is still null, so even an empty list goes through once and sets
        // the title.
        return;
    }
    // The model gets pointers into this vector, so the vector is handed over along with them. It
    // is const, and the next delivery puts a new one in its place instead of changing it, so the
    // old pointers hold as long as somebody keeps the old vector.
    m_rows = std::make_shared<const std::vector<VpnWithStatus>>(state.vpns);
    std::vector<const VpnWithStatus*> pointers;
    pointers.reserve(m_rows->size());
    for (const VpnWithStatus& row : *m_rows) {
        pointers.push_back(&row);
    }
    m_list->serverModel()->setRows(m_rows, std::move(pointers));
    m_listed = m_rows->size();
    retranslate();
}

// The mark follows the tester's state and not the click in this form, so it also shows for a
// sorting run started elsewhere. An unset yourVPNClicked counts as not sorting.
void SubscriptionForm::onTesterChanged(const SpeedTesterState& state) {
    const bool sorting = state.yourVPNClicked.value_or(false);
    if (sorting != m_sorting) {
        m_sorting = sorting;
        m_sort->setLabelWidget(m_sorting ? new ProgressIndicator(24) : nullptr);
    }
}

// Checks both fields without stopping at the first error, so both messages can show at once. The
// remark only has to be non-empty: one made of spaces passes.
bool SubscriptionForm::validate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const bool remarkOk = !m_remark->text().isEmpty();
    m_remarkError->setText(texts.pleaseEnterRemark());
    m_remarkError->setVisible(!remarkOk);
    // Stays true for a list that is not downloaded: its address field is hidden, so an error there
    // could not be corrected.
    bool urlOk = true;
    if (m_downloaded) {
        const QString url = m_url->text();
        urlOk = !url.isEmpty() && hasListAddress(url);
        m_urlError->setText(url.isEmpty() ? texts.pleaseEnterUrl() : texts.pleaseEnterValidUrl());
    }
    m_urlError->setVisible(!urlOk);
    return remarkOk && urlOk;
}

void SubscriptionForm::onSaveClicked() {
    if (!validate()) {
        return;
    }
    // Can be null; then the messages are left out, while the write and the closing of the form go
    // on.
    Messenger* messenger = m_container.read(scaffoldMessengerKeyProvider)->current();
    try {
        m_notifier->submit();
    } catch (const std::exception& error) {
        if (messenger) {
            // A failure on storage is told in its own words, another one with the general sentence
            // that the changes were not saved.
            messenger->showSnackBar(storageFailureMessage(error, messenger->texts())
                                        .value_or(messenger->texts().yourChangesNotSaved()));
        }
        const std::string message = "SubscriptionForm: " + describeError(error);
        Logger::get("SubscriptionForm").fine(message);
        if (auto reporter = readIfProvided(m_container, crashReporterProvider)) {
            spawnGuarded(reporter->captureException(message + ".", {}));
        }
        // The form stays open with the edits still in its fields, so the user can try again.
        return;
    }
    if (messenger) {
        messenger->showSnackBar(messenger->texts().yourChangesSavedSuccessfully());
    }
    if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
        navigation->pop();
    }
}

void SubscriptionForm::onUpdateClicked() {
    // `updating` is set by a refresh of whichever subscription, so one running for another list
    // holds this button back as well.
    if (m_notifier->state().updating) {
        return;
    }
    spawnGuarded([](std::shared_ptr<SubscriptionNotifier> notifier,
                    std::shared_ptr<GlobalKey<Messenger>> key) -> QCoro::Task<void> {
        std::exception_ptr failure;
        ImportCounts counts;
        try {
            // Without an argument update takes the subscription from the state, so an address
            // typed but not yet saved is the one downloaded.
            QCoro::Task<ImportCounts> refresh = notifier->update();
            counts = co_await refresh;
        } catch (...) {
            // Kept until after the handler, so that success and failure meet at the one message
            // below.
            failure = std::current_exception();
        }
        // Asked for after the wait, because the window may have changed during the download; with
        // no messenger the result is dropped without a message.
        Messenger* messenger = key->current();
        if (!messenger) {
            co_return;
        }
        messenger->showSnackBar(failure ? importFailureMessage(failure, messenger->texts())
                                        : updateMessage(counts, messenger->texts()));
    }(m_notifier, m_container.read(scaffoldMessengerKeyProvider)));
}

void SubscriptionForm::onSortClicked() {
    const auto& tester = m_notifier->speedTester();
    // The same flag that drives the progress mark, so a run started elsewhere also keeps a second
    // one from starting here.
    if (!tester || tester->state().yourVPNClicked.value_or(false)) {
        return;
    }
    spawnGuarded(m_notifier->sortBySpeed());
}

// Asks for more rows when the pixels left below the view fall to a fifth of the screen's height.
// On a screen 1080 high that is 1080 / 5 = 216, so with a maximum of 1000 it starts at the value
// 784. Further steps within that zone call fetchMore again, which repeats the same limit until new
// rows arrive. Without a screen the form's own height is used.
void SubscriptionForm::onScrolled() {
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int screenHeight = screen() ? screen()->size().height() : height();
    if (bar->maximum() - bar->value() <= screenHeight / pagingShare) {
        m_notifier->fetchMore();
    }
}
