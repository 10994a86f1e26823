#include "feature/settings/ui/site_checker_screen.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/model/date_time.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/utils/validator.h"
#include "core/view/components/delete_confirmation_dialog.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/network_address_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

Route SiteCheckerScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new SiteCheckerScreen(
                         Context{.database = container.read(databaseProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)});
                 }};
}

SiteCheckerScreen::SiteCheckerScreen(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_page(new EntryListPage(this)) {
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    retranslate();
    m_page->setEntries(std::nullopt);
    connect(m_page, &EntryListPage::addClicked, this, [this] { spawnGuarded(openDialog()); });
    connect(m_page, &EntryListPage::deleteClicked, this,
            [this](const std::string& id) { spawnGuarded(remove(id)); });
    connect(m_page, &EntryListPage::switched, this, &SiteCheckerScreen::setStatus);
    connect(m_page, &EntryListPage::backClicked, this, [this] {
        if (auto* navigator = m_context.navigator->current()) {
            navigator->pop();
        }
    });
    m_subscription = m_context.database->domainDao().watchDomains().listen(
        [this](const std::vector<Domain>& sites) { onSites(sites); });
}

void SiteCheckerScreen::onSites(const std::vector<Domain>& sites) {
    m_sites = sites;
    std::vector<EntryListPage::Entry> entries;
    for (const Domain& site : sites) {
        entries.push_back({site.id.value_or(std::string()), QString::fromStdString(site.domainName),
                           site.status, !site.preliminary});
    }
    m_page->setEntries(entries);
}

QCoro::Task<void> SiteCheckerScreen::openDialog() {
    const QPointer<SiteCheckerScreen> self(this);
    const auto& texts = InterfaceLanguage::texts();
    QCoro::Task<std::optional<QString>> asking = NetworkAddressDialog::show(
        this, texts.addUrlHint(), texts.addUrl(), texts.pleaseEnterValidUrl(),
        [](const QString& text) { return Validator::isValidURL(text.toStdString()); });
    const std::optional<QString> typed = co_await std::move(asking);
    if (!self || !typed) {
        co_return;
    }
    try {
        // The URL the check found, without the blanks or words typed around it.
        self->m_context.database->domainDao().upsert(Domain{
            .domainName = Validator::extractValidURL(typed->toStdString()),
            .status = true,
            .createDate = DateTime::fromClock(self->m_context.clock->now()),
            .preliminary = false,
        });
    } catch (const DatabaseError& error) {
        if (!error.isUniqueConstraint()) {
            self->showError(error);
        } else if (auto* messenger = self->m_context.messenger->current()) {
            messenger->showSnackBar(InterfaceLanguage::texts().urlExists());
        }
    }
}

QCoro::Task<void> SiteCheckerScreen::remove(std::string id) {
    const QPointer<SiteCheckerScreen> self(this);
    QCoro::Task<std::optional<bool>> asking = DeleteConfirmationDialog::openDialog(this);
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true) {
        co_return;
    }
    try {
        self->m_context.database->domainDao().hardDelete(id);
    } catch (const std::exception& error) {
        self->showError(error);
    }
}

void SiteCheckerScreen::setStatus(const std::string& id, bool enabled) {
    if (!m_sites) {
        return;
    }
    for (const Domain& site : *m_sites) {
        if (site.id == id) {
            Domain changed = site;
            changed.status = enabled;
            try {
                m_context.database->domainDao().upsert(changed);
            } catch (const std::exception& error) {
                showError(error);
            }
            return;
        }
    }
}

void SiteCheckerScreen::showError(const std::exception& error) {
    Logger::get("SiteCheckerScreen")
        .log(LogLevel::Warning, "Changing a check site failed: ", error);
    if (auto* messenger = m_context.messenger->current()) {
        messenger->showSnackBar(QString::fromStdString(error.what()));
    }
}

void SiteCheckerScreen::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_page->setTitle(texts.siteCheckerListTitle());
    m_page->setAddText(texts.addSiteDomain());
}

void SiteCheckerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
