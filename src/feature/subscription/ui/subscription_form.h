#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation.h"
#include "feature/home/servers/ui/server_row_menu.h"
#include "view/router/route.h"

class Accordion;
class BorderedSwitchListTile;
class QLineEdit;
class QMenu;
class QScrollArea;
class QVBoxLayout;
class RaisedButton;
class ScreenAppBar;
class ServerListView;
class SubscriptionNotifier;
class TextLabel;
struct SpeedTesterState;
struct SubscriptionState;

// The page of one subscription (opened with SubscriptionNotifier::init first): the edit form in
// an open section — remark, the two update switches and the address for a list that is
// downloaded, the speed-sort switch, Save and, for a downloaded list, Update, and while sorting by
// speed is switched on (before it is saved too) Sort by Speed — and under it the subscription's
// servers as the rows of the user's own servers with their menu, a page more whenever the end
// comes near. A click on a row picks nothing. The title counts the servers listed; the bar's
// delete asks, then deletes the subscription with its servers and closes.
//
// The switches and fields edit the notifier's copy only; Save stores it.
class SubscriptionForm final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/subscription-form";
    static Route getRoute(ProviderContainer& container);
    // Opens the page of the subscription the notifier holds.
    static void toNavigate(Navigation& navigation);

    explicit SubscriptionForm(ProviderContainer& container, QWidget* parent = nullptr);

    ScreenAppBar* appBar() const { return m_appBar; }
    QLineEdit* remarkField() const { return m_remark; }
    QLineEdit* urlField() const { return m_url; }
    RaisedButton* saveButton() const { return m_save; }
    RaisedButton* updateButton() const { return m_update; }
    RaisedButton* sortButton() const { return m_sort; }
    BorderedSwitchListTile* speedCheckedSwitch() const { return m_speedChecked; }
    ServerListView* serverList() const { return m_list; }
    int serverRows() const;
    // The row's menu at the place; none when it has nothing to offer.
    QMenu* showRowMenu(const VpnWithStatus& server, const QPoint& globalPosition);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onStateChanged(const SubscriptionState& state);
    void onSaveClicked();
    void onUpdateClicked();
    void onSortClicked();
    void onTesterChanged(const SpeedTesterState& state);
    void onScrolled();
    bool validate();
    QWidget* makeForm();

    ProviderContainer& m_container;
    std::shared_ptr<SubscriptionNotifier> m_notifier;
    const bool m_downloaded;
    ScreenAppBar* m_appBar;
    QScrollArea* m_scroll;
    Accordion* m_section;
    QLineEdit* m_remark;
    TextLabel* m_remarkError;
    BorderedSwitchListTile* m_manually;
    BorderedSwitchListTile* m_automatically;
    BorderedSwitchListTile* m_speedChecked;
    QLineEdit* m_url;
    TextLabel* m_urlError;
    RaisedButton* m_save;
    RaisedButton* m_update;
    RaisedButton* m_sort;
    ServerListView* m_list;
    ServerRowMenu::Actions m_rowActions;
    std::function<bool()> m_debugView;
    std::shared_ptr<const std::vector<VpnWithStatus>> m_rows;
    std::size_t m_listed = 0;
    bool m_updating = false;
    bool m_sorting = false;
};
