/*
 * Lists the stored check sites and writes each edit straight to the database. Data runs in a
 * circle: the database watch hands the sites to onSites, which keeps a copy and fills the page,
 * while adding, removing and switching write through the domain DAO and leave the page alone.
 * Adding and removing first wait for a dialog, and the screen may be destroyed meanwhile, so both
 * coroutines check a QPointer before they touch the screen again.
 */
#include "feature/settings/ui/site_checker_screen.h"

#include <QPointer>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/provider/provider_container.h"
#include "core/model/date_time.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/utils/validator.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/network_address_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "view/components/delete_confirmation_dialog.h"

Route SiteCheckerScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new SiteCheckerScreen(
                         Context{.database = container.read(databaseProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)});
                 }};
}

// Base classes are initialised before members, so the base reads navigator and messenger before
// the context is moved into m_context.
SiteCheckerScreen::SiteCheckerScreen(Context context, QWidget* parent)
    : EntryListScreen(context.navigator, context.messenger, "SiteCheckerScreen",
                      "Changing a check site failed: ", parent),
      m_context(std::move(context)) {
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    retranslate();
    // Listening starts last, once the clock and the page texts are set, because the listener works
    // on this object.
    m_subscription = m_context.database->domainDao().watchDomains().listen(
        [this](const std::vector<Domain>& sites) { onSites(sites); });
}

void SiteCheckerScreen::add() {
    spawnGuarded(openDialog());
}

void SiteCheckerScreen::onSites(const std::vector<Domain>& sites) {
    // The full records are kept because setStatus writes a whole Domain back, and a page entry
    // holds too little to rebuild one.
    m_sites = sites;
    std::vector<EntryListPage::Entry> entries;
    for (const Domain& site : sites) {
        entries.push_back({site.id.value_or(std::string()), QString::fromStdString(site.domainName),
                           site.status, !site.preliminary});
    }
    page()->setEntries(entries);
}

QCoro::Task<void> SiteCheckerScreen::openDialog() {
    const QPointer<SiteCheckerScreen> self(this);
    const auto& texts = InterfaceLanguage::texts();
    QCoro::Task<std::optional<QString>> asking = NetworkAddressDialog::show(
        this, isolateLatinRuns(InterfaceLanguage::format(), texts.addUrlHint()), texts.addUrl(),
        texts.pleaseEnterValidUrl(),
        [](const QString& text) { return Validator::isValidURL(text.toStdString()); });
    const std::optional<QString> typed = co_await std::move(asking);
    // The pointer is tested first: it is null when the screen was destroyed during the wait. No
    // typed value means the dialog gave no entry, so nothing is stored.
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
        // A unique constraint error means the site is already stored, which the user can put
        // right, so it gets a plain message. Exceptions of other types leave the coroutine.
        if (!error.isUniqueConstraint()) {
            self->showError(error);
        } else {
            self->showMessage(InterfaceLanguage::texts().urlExists());
        }
    }
}

void SiteCheckerScreen::remove(const std::string& id) {
    spawnGuarded(removeAfterConfirmation(id));
}

// The id is taken by value, since a reference could dangle once the coroutine is suspended at the
// dialog.
QCoro::Task<void> SiteCheckerScreen::removeAfterConfirmation(std::string id) {
    const QPointer<SiteCheckerScreen> self(this);
    QCoro::Task<std::optional<bool>> asking = DeleteConfirmationDialog::openDialog(this);
    const std::optional<bool> confirmed = co_await std::move(asking);
    // Comparing the optional with true treats a dialog closed without an answer like a refusal.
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
    // Until the first delivery there is no record to change, so the switch is ignored.
    if (!m_sites) {
        return;
    }
    for (const Domain& site : *m_sites) {
        if (site.id == id) {
            // A changed copy is stored and m_sites stays as it is; onSites alone replaces it. An
            // id that matches no site writes nothing.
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

void SiteCheckerScreen::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    page()->setTitle(texts.siteCheckerListTitle());
    page()->setAddText(texts.addSiteDomain());
}
