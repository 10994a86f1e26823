/*
 * Edits the rules of one type and mirrors the active ones into the settings. The rule type from
 * the route argument selects both the database watch and the settings list. Each delivery of the
 * watch reaches onRules, which updates the settings and the page together; adding writes through
 * the routing rule DAO, while deleting and switching are handed to RoutingRuleEdits. The settings
 * are thus not written by the edits themselves but follow from what the database delivers.
 */
#include "feature/settings/ui/url_rule_screen.h"

#include <QPointer>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/provider/provider_container.h"
#include "core/model/date_time.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/utils/validator.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/network_address_dialog.h"
#include "feature/settings/ui/routing_rule_edits.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

// The host of a URL, the bare address of an address with a prefix or port.
std::string ruleValue(const std::string& text) {
    // The domain is tried first, and the address is extracted just when no domain was found.
    std::string value = Validator::extractDomain(text);
    return value.empty() ? Validator::extractIP(text) : value;
}

}  // namespace

Route URLRuleScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any& extra) -> QWidget* {
                     // The pointer form of any_cast gives null for an empty or differently typed
                     // argument, so a wrong call ends in the ArgumentError below with a clear text
                     // instead of a bad_any_cast.
                     const auto* param = std::any_cast<URLRuleParam>(&extra);
                     if (param == nullptr) {
                         throw ArgumentError("the rule list needs its title and rule type");
                     }
                     return new URLRuleScreen(
                         Context{.database = container.read(databaseProvider),
                                 .settings = container.read(settingsNotifierProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)},
                         *param);
                 }};
}

// The parameter is stored before the body runs, which needs it twice: retranslate reads its title
// and the watch its type.
URLRuleScreen::URLRuleScreen(Context context, URLRuleParam param, QWidget* parent)
    : EntryListScreen(context.navigator, context.messenger, "URLRuleScreen",
                      "Changing a rule failed: ", parent),
      m_context(std::move(context)),
      m_param(std::move(param)) {
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    retranslate();
    m_subscription = m_context.database->routingRuleDao()
                         .watchRoutingRulesByType(m_param.type)
                         .listen([this](const std::vector<RoutingRule>& rules) { onRules(rules); });
}

void URLRuleScreen::add() {
    spawnGuarded(openDialog());
}

void URLRuleScreen::onRules(const std::vector<RoutingRule>& rules) {
    // An unchanged list causes no settings write and no page refresh. Before the first delivery
    // m_rules holds nothing, which differs even from an empty list, so the first delivery always
    // gets through and can clear the settings list.
    if (m_rules == rules) {
        return;
    }
    m_rules = rules;
    SettingsState::TextList active;
    std::vector<EntryListPage::Entry> entries;
    for (const RoutingRule& rule : rules) {
        // The settings get the active rules, the page gets all of them. With rule A on and rule B
        // off, the settings list becomes A alone while the page shows both, so B can be switched
        // on again.
        if (rule.status) {
            active.push_back(rule.value);
        }
        entries.push_back({rule.id.value_or(std::string()), QString::fromStdString(rule.value),
                           rule.status, true});
    }
    // This hands over the complete list for the type, not a difference, so a rule that was deleted
    // or switched off is simply absent from it.
    m_context.settings->setRoutingRuleByType(m_param.type, std::move(active));
    page()->setEntries(entries);
}

QCoro::Task<void> URLRuleScreen::openDialog() {
    const QPointer<URLRuleScreen> self(this);
    const auto& texts = InterfaceLanguage::texts();
    QCoro::Task<std::optional<QString>> asking = NetworkAddressDialog::show(
        this, texts.addIpOrUrlHint(), texts.addIpOrUrl(), texts.pleaseEnterValidIpOrUrl(),
        [](const QString& text) {
            const std::string value = text.toStdString();
            // One field serves three kinds of entry, so passing any one of the checks is enough.
            return Validator::isDomain(value) || Validator::isIPAddress(value) ||
                   Validator::isIPV6Address(value);
        });
    const std::optional<QString> typed = co_await std::move(asking);
    // The screen may have been destroyed while the dialog was open, so the pointer is tested
    // before any member is used.
    if (!self || !typed) {
        co_return;
    }
    try {
        // The value stored is what ruleValue extracts, not the typed text, and a new rule starts
        // switched on.
        self->m_context.database->routingRuleDao().upsert(RoutingRule{
            .type = self->m_param.type,
            .value = ruleValue(typed->toStdString()),
            .status = true,
            .createDate = DateTime::fromClock(self->m_context.clock->now()),
        });
    } catch (const DatabaseError& error) {
        // A rule that is already stored violates the unique constraint and gets a plain message;
        // other database errors are shown as errors.
        if (!error.isUniqueConstraint()) {
            self->showError(error);
        } else {
            self->showMessage(InterfaceLanguage::texts().ipOrUrlExists());
        }
    }
}

void URLRuleScreen::remove(const std::string& id) {
    spawnGuarded(RoutingRuleEdits::deleteAfterConfirmation(
        this, *m_context.database, id, [this](const std::exception& error) { showError(error); }));
}

void URLRuleScreen::setStatus(const std::string& id, bool enabled) {
    // A switch needs the records of the last delivery; before the first one it does nothing.
    if (m_rules) {
        RoutingRuleEdits::setStatus(*m_context.database, *m_rules, id, enabled,
                                    [this](const std::exception& error) { showError(error); });
    }
}

void URLRuleScreen::retranslate() {
    // The title is the one the caller passed in, so it stays the same here, while the add text is
    // read from the current interface language.
    page()->setTitle(m_param.title);
    page()->setAddText(InterfaceLanguage::texts().addIpOrUrl());
}
