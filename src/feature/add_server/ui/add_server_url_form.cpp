/*
 * Ties the link field, the share box and the Save button to the AddServerNotifier in both
 * directions: edits go into it at once, and its state comes back through onStateChanged(). Saving
 * is a static coroutine that holds its own copy of the Context and only a QPointer to the form, so
 * an import goes on when the form is destroyed. It checks the text, awaits submit(), and then
 * either reports the failure and stops or tells the success and navigates away.
 */
#include "feature/add_server/ui/add_server_url_form.h"

#include <algorithm>

#include <qcoro/qcorofuture.h>
#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/services/crash_reporter.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/import_failure_message.h"
#include "feature/add_server/import_text.h"
#include "feature/add_server/ui/import_success_message.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/home/home_tab_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "view/components/raised_button.h"
#include "view/widgets/progress_indicator.h"

AddServerUrlForm::AddServerUrlForm(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_logger(Logger::get("AddServerTab")),
      m_field(new LinkField),
      m_share(new QCheckBox),
      m_save(new RaisedButton(QString())) {
    setObjectName(QStringLiteral("addServerUrlForm"));
    m_share->setObjectName(QStringLiteral("share"));
    m_save->setObjectName(QStringLiteral("save"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_field);
    column->addWidget(m_share);
    column->addWidget(m_save);
    column->addStretch();

    connect(m_field, &LinkField::textEdited, this,
            [this](const QString& text) { m_context.notifier->setUrl(toStdString(text)); });
    connect(m_share, &QCheckBox::toggled, this,
            [this](bool checked) { m_context.notifier->setPublic(checked); });
    connect(m_save, &RaisedButton::clicked, this, &AddServerUrlForm::onSaveClicked);
    // Fires once here, so the form takes over a state the notifier already has, such as a link
    // scanned before. The widgets it touches must exist by now.
    listenWhileAlive(
        this, *m_context.notifier, [this](const AddServerState& state) { onStateChanged(state); },
        StateNotifier<AddServerState>::Fire::Immediately);
    // The button was made with an empty label and the box with none, so this gives both their
    // first text.
    retranslate();
}

void AddServerUrlForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void AddServerUrlForm::retranslate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    m_share->setText(texts.vpnAddressUrlPublicly());
    m_save->setText(texts.save());
    // The field drops its error when its text changes; only one it still shows is said anew.
    if (!m_field->error().isEmpty()) {
        showFieldError(m_fieldError);
    }
}

// Keeps the pointer to the text's getter, not the text itself, so that retranslate() can fetch the
// same message in the new language.
void AddServerUrlForm::showFieldError(Text error) {
    m_fieldError = error;
    m_field->setError(
        error ? isolateLatinRuns(InterfaceLanguage::format(), (InterfaceLanguage::texts().*error)())
              : QString());
}

void AddServerUrlForm::onStateChanged(const AddServerState& state) {
    if (state.isQRCode) {
        // A scan put a link into the import: the field shows it.
        m_context.notifier->resetQRCodeStatus();
        m_field->setText(toQString(state.url));
    }
    if (m_share->isChecked() != state.isPublic) {
        // Without the blocker, setting the box from the state would emit toggled and send the
        // value back into the notifier.
        const QSignalBlocker blocker(m_share);
        m_share->setChecked(state.isPublic);
    }
    const bool loading = state.isLoading();
    // The button's own property remembers what it shows, so a new indicator is made only when
    // loading starts and not at every state change. Before the first import the property is unset
    // and reads as false.
    if (loading != (m_save->property("loading").toBool())) {
        m_save->setProperty("loading", loading);
        m_save->setLabelWidget(loading ? new ProgressIndicator(24) : nullptr);
    }
}

void AddServerUrlForm::onSaveClicked() {
    spawnGuarded(save(this, m_context));
}

// Context is taken by value because a coroutine keeps its parameters in its frame: the notifier,
// the messenger and the rest stay alive across the waits. The form is used unchecked only before
// the first wait.
QCoro::Task<void> AddServerUrlForm::save(QPointer<AddServerUrlForm> form, Context context) {
    // A second click while an import runs ends here, so two imports never start side by side from
    // this button.
    if (context.notifier->state().isLoading()) {
        co_return;
    }
    const QString text = form->m_field->text();
    // all_of is true for an empty range, so this one test covers the empty field as well as one of
    // spaces and line breaks.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        form->showFieldError(&AppLocalizations::pleaseEnterUrl);
        co_return;
    }
    const bool acceptable = ImportText::isAcceptable(toStdString(text));
    // Null takes away the error left by an earlier attempt once the text is acceptable.
    form->showFieldError(acceptable ? nullptr : &AppLocalizations::vpnAddressUrlError);
    if (!acceptable) {
        co_return;
    }
    // Handed over before submit(), so the import starts with the connection state of this moment.
    context.notifier->setConnectionStatus(context.connection->state());
    std::exception_ptr failure;
    std::vector<Vpn> added;
    try {
        QCoro::Task<std::vector<Vpn>> import = context.notifier->submit();
        added = co_await import;
    } catch (...) {
        // Kept beyond the catch block, because the message, the test for a stored server and the
        // log line are all derived from it below.
        failure = std::current_exception();
    }
    if (failure) {
        Messenger* messenger = context.messenger->current();
        // Save does nothing while the state is loading, so the failure has to end that state
        // before the user can try again.
        context.notifier->resetLoading();
        const bool alreadyStored = isAlreadyStored(failure);
        if (messenger) {
            QString message = importFailureMessage(failure, messenger->texts());
            // One link is told by the text alone; of more, how many were refused and why.
            if (const RefusedLinks& refused = context.notifier->lastImportRefused();
                alreadyStored && refused.total() > 1) {
                message += countedLinks({.notAdded = refused}, messenger->texts(),
                                        InterfaceLanguage::format());
            }
            messenger->showSnackBar(message);
        }
        const std::string message = "Adding new vpn: " + describeError(failure);
        Logger::get("AddServerTab").fine(message);
        // A server already stored is an ordinary outcome and is not reported, nor is a failure the
        // import has reported itself. The report is started without waiting for it.
        if (context.crashReporter && !context.notifier->lastImportReported() && !alreadyStored) {
            spawnGuarded(context.crashReporter->captureException(message + ".", {}));
        }
        co_return;
    }
    // What the message says of a large import takes every server's specification to find out: it
    // is read on a worker thread, which also frees the servers there, and the window goes on.
    QFuture<ImportSuccess> telling = QtConcurrent::run(
        [servers = std::move(added), notAdded = context.notifier->lastImportRefused()] {
            return ImportSuccess::of(servers, notAdded);
        });
    const ImportSuccess success = co_await std::move(telling);
    // The form may have been destroyed during either wait; then no message is shown and there is
    // no field to empty.
    if (form) {
        if (Messenger* messenger = context.messenger->current()) {
            messenger->showSnackBar(
                success.message(messenger->texts(), InterfaceLanguage::format()));
        }
        form->m_field->editor()->clearFocus();
        form->m_field->setText(QString());
    }
    context.homeTab->select(HomeTab::servers);
    if (Navigation* navigation = context.navigator->current()) {
        navigation->pop();
    }
}
