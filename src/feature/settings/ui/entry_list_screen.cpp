/*
 * Joins an EntryListPage to the navigator, the messenger and the subclass. Page signals go to the
 * subclass's virtual methods, while back is handled here by popping the current navigator.
 * Navigator and messenger are looked up through their keys at each use, and the action is skipped
 * when there is none. The page has no texts after construction: retranslate() is pure virtual at
 * that point, so the subclass has to set them itself.
 */
#include "feature/settings/ui/entry_list_screen.h"

#include <QEvent>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "feature/settings/ui/entry_list_page.h"
#include "l10n/storage_failure_message.h"
#include "l10n/view/interface_language.h"

EntryListScreen::EntryListScreen(std::shared_ptr<GlobalKey<Navigation>> navigator,
                                 std::shared_ptr<GlobalKey<Messenger>> messenger,
                                 std::string loggerName, std::string failurePrefix, QWidget* parent)
    : QWidget(parent),
      m_navigator(std::move(navigator)),
      m_messenger(std::move(messenger)),
      m_loggerName(std::move(loggerName)),
      m_failurePrefix(std::move(failurePrefix)),
      m_page(new EntryListPage(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Shows the centred add button until the subclass supplies entries.
    m_page->setEntries(std::nullopt);
    // The lambdas make the virtual call when the signal comes, by which time the subclass is fully
    // built.
    connect(m_page, &EntryListPage::addClicked, this, [this] { add(); });
    connect(m_page, &EntryListPage::deleteClicked, this,
            [this](const std::string& id) { remove(id); });
    connect(m_page, &EntryListPage::switched, this,
            [this](const std::string& id, bool enabled) { setStatus(id, enabled); });
    connect(m_page, &EntryListPage::backClicked, this, [this] {
        if (auto* current = m_navigator->current()) {
            current->pop();
        }
    });
}

void EntryListScreen::push(const QString& location, std::any extra) {
    if (auto* navigator = m_navigator->current()) {
        spawnGuarded(navigator->push(location, std::move(extra)));
    }
}

void EntryListScreen::showMessage(const QString& text) {
    if (auto* messenger = m_messenger->current()) {
        messenger->showSnackBar(text);
    }
}

void EntryListScreen::showError(const std::exception& error) {
    Logger::get(m_loggerName).log(LogLevel::Warning, m_failurePrefix, error);
    // A storage failure that has a text of its own is shown in the interface language; any other
    // error shows its what() text. The log gets the error itself either way.
    showMessage(storageFailureMessage(error, InterfaceLanguage::texts())
                    .value_or(QString::fromStdString(error.what())));
}

void EntryListScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
