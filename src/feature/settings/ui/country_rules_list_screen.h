#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/state/subscription.h"
#include "core/model/geo_type.h"
#include "core/model/rule_type.h"
#include "core/repository/dao/geo_dat_lite.h"
#include "feature/settings/country_rule_selection.h"
#include "view/router/route.h"

class Database;
class GeoDataFirstImport;
class Messenger;
class Navigation;
class ProviderContainer;
class GeoEntryListModel;
class GeoEntryRowDelegate;
class QAbstractItemView;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class RaisedButton;
class TextLabel;
template <class T>
class BorderedDropDownButton;
template <class T>
class GlobalKey;

// Every geo entry, searchable and filtered by kind, with block, bypass and proxy switches; Save
// stores the choices the user changed together. The entries (there are thousands) are rows of a
// view over a model: nothing is made per row, and closing the screen frees them all.
class CountryRulesListScreen final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<Database> database;
        std::shared_ptr<GeoDataFirstImport> firstImport;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
    };

    static inline const char* const location = "/country-rule-list";
    static Route getRoute(ProviderContainer& container);

    explicit CountryRulesListScreen(Context context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    void setGeoType(std::optional<GeoType> type);
    RaisedButton* saveButton() const { return m_save; }
    // A row shown: the entry's id and label, and the rule its switches show.
    struct ShownRow {
        std::string id;
        QString label;
        std::optional<RuleType> rule;
    };
    std::vector<ShownRow> rows() const;
    // The list that draws the rows; each row is drawn, none is a widget.
    QAbstractItemView* listView() const;
    // Where a click on the list's viewport toggles the row's switch of `type`, and where it
    // opens the row; the row is scrolled into sight first.
    QPoint switchPosition(int row, RuleType type) const;
    QPoint rowPosition(int row) const;
    // Whether the spinner shows (the first result or the import is pending).
    bool isWaiting() const;
    QString message() const;
    const CountryRuleSelection& selection() const { return m_selection; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void watch();
    void onEntries(const std::vector<GeoDatLite>& entries);
    void showState();
    void toggle(const QModelIndex& index, RuleType type);
    QCoro::Task<void> openDetail(GeoDatLite entry);
    QCoro::Task<void> save();
    void retranslate();

    Context m_context;
    CountryRuleSelection m_selection;
    std::optional<GeoType> m_geoType;
    std::optional<std::vector<GeoDatLite>> m_entries;
    std::optional<std::string> m_error;
    bool m_saving = false;
    QLineEdit* m_search;
    BorderedDropDownButton<std::optional<GeoType>>* m_type;
    QStackedWidget* m_states;
    TextLabel* m_message;
    GeoEntryListModel* m_model;
    GeoEntryRowDelegate* m_delegate;
    QListView* m_view;
    RaisedButton* m_save;
    Subscription m_entriesSubscription;
    Subscription m_rulesSubscription;
    Subscription m_importSubscription;
};
