/*
 * Declares the country-rule list built on EntryListScreen, whose page signals arrive here as the
 * add, remove and setStatus overrides. The rules and the geo entries are held side by side in the
 * screen, and a change of language leads back to showRules() by way of retranslate().
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/state/subscription.h"
#include "core/model/routing_rule.h"
#include "core/repository/dao/geo_dat_lite.h"
#include "feature/settings/ui/entry_list_screen.h"
#include "view/router/route.h"

class Database;
class Messenger;
class Navigation;
class ProviderContainer;
template <class T>
class GlobalKey;

// The stored country rules, each with its geo entry: switch, delete, or open the entry.
class CountryRulesScreen final : public EntryListScreen {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<Database> database;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
    };

    static inline const char* const location = "/routing-rule-country";
    static Route getRoute(ProviderContainer& container);

    explicit CountryRulesScreen(Context context, QWidget* parent = nullptr);

private:
    void add() override;
    void remove(const std::string& id) override;
    void setStatus(const std::string& id, bool enabled) override;
    // Runs on each LanguageChange event, whether or not any rules are held by then.
    void retranslate() override { showRules(); }
    void onRules(const std::vector<RoutingRule>& rules);
    void showRules();
    void openEntry(const std::string& ruleId);

    Context m_context;
    // No value and an empty vector are distinct states, the same distinction that
    // EntryListPage::setEntries() accepts.
    std::optional<std::vector<RoutingRule>> m_rules;
    std::vector<GeoDatLite> m_entries;
    // Declared last, so it is destroyed before the rules and entries above it.
    Subscription m_subscription;
};
