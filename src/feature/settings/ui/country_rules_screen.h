#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/state/subscription.h"
#include "core/model/routing_rule.h"
#include "core/repository/dao/geo_dat_lite.h"
#include "core/view/router/route.h"

class Database;
class EntryListPage;
class Messenger;
class Navigation;
class ProviderContainer;
template <class T>
class GlobalKey;

// The stored country rules, each with its geo entry: switch, delete, or open the entry.
class CountryRulesScreen final : public QWidget {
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

    EntryListPage* page() const { return m_page; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void onRules(const std::vector<RoutingRule>& rules);
    void showRules();
    void openEntry(const std::string& ruleId);
    void showError(const std::exception& error);
    void push(const QString& path, std::any extra = {});

    Context m_context;
    EntryListPage* m_page;
    std::optional<std::vector<RoutingRule>> m_rules;
    std::vector<GeoDatLite> m_entries;
    Subscription m_subscription;
};
