#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/state/subscription.h"
#include "core/model/routing_rule.h"
#include "core/view/router/route.h"
#include "feature/settings/url_rule_param.h"

class Clock;
class Database;
class EntryListPage;
class Messenger;
class Navigation;
class ProviderContainer;
class SettingsNotifier;
template <class T>
class GlobalKey;

// The user's domain and address rules of one type (proxy, bypass or block): add, delete and
// switch each. While it is open the settings record's list of that type follows the active
// rules.
class URLRuleScreen final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<Database> database;
        std::shared_ptr<SettingsNotifier> settings;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        Clock* clock = nullptr;
    };

    static inline const char* const location = "/routing-rule-url";
    // The argument is a URLRuleParam.
    static Route getRoute(ProviderContainer& container);

    URLRuleScreen(Context context, URLRuleParam param, QWidget* parent = nullptr);

    EntryListPage* page() const { return m_page; }
    // Asks for one entry and stores it.
    QCoro::Task<void> openDialog();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onRules(const std::vector<RoutingRule>& rules);
    QCoro::Task<void> remove(std::string id);
    void setStatus(const std::string& id, bool enabled);
    void showError(const std::exception& error);
    void retranslate();

    Context m_context;
    URLRuleParam m_param;
    EntryListPage* m_page;
    std::optional<std::vector<RoutingRule>> m_rules;
    Subscription m_subscription;
};
