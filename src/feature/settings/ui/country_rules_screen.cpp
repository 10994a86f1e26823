/*
 * Lists the stored country rules and lets the user add, remove, switch on or off and open them.
 * The data flows one way: the watched rules arrive in onRules(), which fetches the geo entries
 * they refer to, and showRules() joins the two into the rows of the page. Edits go to the database
 * and leave m_rules and m_entries alone, since onRules() is what replaces both. Rows are known by
 * the rule's id, while a rule points to its entry through `value`.
 */
#include "feature/settings/ui/country_rules_screen.h"

#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "feature/settings/geo_entry_labels.h"
#include "feature/settings/geo_rule_detail_args.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/routing_rule_edits.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

Route CountryRulesScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new CountryRulesScreen(
                         Context{.database = container.read(databaseProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)});
                 }};
}

// The base class is initialised before m_context, so it gets its two keys from `context` before
// that is moved from.
CountryRulesScreen::CountryRulesScreen(Context context, QWidget* parent)
    : EntryListScreen(context.navigator, context.messenger, "CountryRulesScreen",
                      "Changing a rule failed: ", parent),
      m_context(std::move(context)) {
    // Gives the page its title and its not-yet-loaded state before the first rules arrive.
    showRules();
    connect(page(), &EntryListPage::rowClicked, this, &CountryRulesScreen::openEntry);
    m_subscription = m_context.database->routingRuleDao().watchCountryRules().listen(
        [this](const std::vector<RoutingRule>& rules) { onRules(rules); });
}

void CountryRulesScreen::add() {
    push(QStringLiteral("/country-rule-list"));
}

void CountryRulesScreen::remove(const std::string& id) {
    spawnGuarded(RoutingRuleEdits::deleteAfterConfirmation(
        this, *m_context.database, id, [this](const std::exception& error) { showError(error); }));
}

void CountryRulesScreen::setStatus(const std::string& id, bool enabled) {
    // Until the rules have been loaded there is no list to look the id up in, so the call does
    // nothing.
    if (m_rules) {
        RoutingRuleEdits::setStatus(*m_context.database, *m_rules, id, enabled,
                                    [this](const std::exception& error) { showError(error); });
    }
}

// Takes the new rules and looks up all their entries in one query. Both members are replaced
// before showRules() runs, so a row is not built from new rules and old entries.
void CountryRulesScreen::onRules(const std::vector<RoutingRule>& rules) {
    m_rules = rules;
    std::vector<std::string> ids;
    for (const RoutingRule& rule : rules) {
        ids.push_back(rule.value);
    }
    try {
        m_entries = m_context.database->geoDatDao().getSummariesByIds(ids);
    } catch (const std::exception& error) {
        // The rules are still shown when the lookup fails: with no entries to match, each row
        // falls back to the rule's value as its title and cannot be clicked.
        m_entries.clear();
        showError(error);
    }
    showRules();
}

void CountryRulesScreen::showRules() {
    const auto& texts = InterfaceLanguage::texts();
    page()->setTitle(texts.bypassCountryRoutingRules());
    page()->setAddText(texts.addCountry());
    // std::nullopt tells the page that nothing has been loaded yet, unlike an empty list, which
    // means that there are no rules.
    if (!m_rules) {
        page()->setEntries(std::nullopt);
        return;
    }
    std::vector<EntryListPage::Entry> rows;
    for (const RoutingRule& rule : *m_rules) {
        const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const GeoDatLite& e) { return e.id == rule.value; });
        const bool found = entry != m_entries.end();
        // An entry that is gone shows its id, and counts as an address range without a country.
        rows.push_back({.id = rule.id.value_or(std::string()),
                        .title = found ? GeoEntryLabels::label(*entry, InterfaceLanguage::format())
                                       : QString::fromStdString(rule.value),
                        .enabled = rule.status,
                        .deletable = true,
                        .icon = GeoEntryLabels::icon(found ? *entry : GeoDatLite{}),
                        .subtitle = GeoEntryLabels::ruleTypeLabel(rule.type, texts),
                        .clickable = found});
    }
    page()->setEntries(rows);
}

// Goes from the row's id to the rule, and from the rule's value to its entry. A rule whose entry
// is absent opens nothing, in line with its row not being clickable.
void CountryRulesScreen::openEntry(const std::string& ruleId) {
    if (!m_rules) {
        return;
    }
    for (const RoutingRule& rule : *m_rules) {
        // A rule without an id has the empty text as its row id. An empty optional is unequal to
        // any string, even "", so such a rule is skipped here.
        if (rule.id != ruleId) {
            continue;
        }
        for (const GeoDatLite& entry : m_entries) {
            if (entry.id == rule.value) {
                push(QStringLiteral("/geo-rule-detail"), GeoRuleDetailArgs{entry, rule.type});
            }
        }
    }
}
