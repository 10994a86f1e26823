#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/async/clock.h"
#include "feature/settings/geo_rule_detail_args.h"
#include "view/router/route.h"

class Database;
class Messenger;
class Navigation;
class ProviderContainer;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStringListModel;
class RaisedButton;
class RuleSwitch;
template <class T>
class GlobalKey;

// One geo entry: its addresses or domains, its rule and its remark. Save stores both and closes
// with GeoRuleDetailSaved; the back button closes without a value.
class GeoRuleDetailScreen final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<Database> database;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        Clock* clock = nullptr;
    };

    static inline const char* const location = "/geo-rule-detail";
    // The argument is a GeoRuleDetailArgs.
    static Route getRoute(ProviderContainer& container);

    GeoRuleDetailScreen(Context context, GeoRuleDetailArgs args, QWidget* parent = nullptr);

    RuleSwitch* ruleSwitch(RuleType type) const;
    QLineEdit* remarkField() const { return m_remark; }
    RaisedButton* saveButton() const { return m_save; }
    // The entry's values once loaded.
    QStringList values() const;
    std::optional<RuleType> selected() const { return m_selected; }

private:
    void loadValues();
    void select(RuleType type);
    QCoro::Task<void> save();
    void showSwitches();

    Context m_context;
    GeoRuleDetailArgs m_args;
    std::optional<RuleType> m_selected;
    bool m_saving = false;
    RuleSwitch* m_switches[3];
    QLineEdit* m_remark;
    QStackedWidget* m_valuesState;
    QStringListModel* m_values;
    QListView* m_valuesView;
    RaisedButton* m_save;
};
