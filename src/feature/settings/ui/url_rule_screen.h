#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/state/subscription.h"
#include "core/model/routing_rule.h"
#include "feature/settings/ui/entry_list_screen.h"
#include "feature/settings/url_rule_param.h"
#include "view/router/route.h"

class Clock;
class Database;
class Messenger;
class Navigation;
class ProviderContainer;
class SettingsNotifier;
template <class T>
class GlobalKey;

// The user's domain and address rules of one type (proxy, bypass or block): add, delete and
// switch each. While it is open the settings record's list of that type follows the active
// rules.
class URLRuleScreen final : public EntryListScreen {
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

    // Asks for one entry and stores it.
    QCoro::Task<void> openDialog();

private:
    void add() override;
    void remove(const std::string& id) override;
    void setStatus(const std::string& id, bool enabled) override;
    void retranslate() override;
    void onRules(const std::vector<RoutingRule>& rules);

    Context m_context;
    URLRuleParam m_param;
    std::optional<std::vector<RoutingRule>> m_rules;
    Subscription m_subscription;
};
