#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/home/servers/servers_tab_sections.h"
#include "feature/home/servers/ui/server_row_menu.h"
#include "feature/speed_tester/speed_tester_state.h"

class Clock;
class Database;
class HomeTabNotifier;
class ProgressIndicator;
class ProviderContainer;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RaisedButton;
class RelativeTimeTicker;
class ServerListView;
class TextLabel;

// The second tab of the home screen: the fastest servers, the user's own and all others, each
// list from a live query, so the tab follows the database without reloads. A row picked here
// becomes the server of the next connection (a running connection moves to it) and the main tab
// shows. The row of the server in use (serverInUse) is marked in every list that has it, the own
// list holds it also when it is beyond the list's first rows, and the tab scrolls to it when it
// opens.
class ServersTab final : public QWidget {
    Q_OBJECT

public:
    using Pick = std::function<void(const VpnWithStatus&)>;

    struct Context {
        std::shared_ptr<Database> database;
        std::string clientId;
        std::shared_ptr<StateNotifier<CurrentVpnState>> current;
        std::shared_ptr<StateNotifier<VpnConnectorState>> connector;
        std::shared_ptr<StateNotifier<SpeedTesterState>> tester;
        std::shared_ptr<HomeTabNotifier> tabs;
        Clock* clock = nullptr;
        // Makes the server the current one, picked now.
        std::function<void(const VpnWithStatus&)> makeCurrent;
        // Moves the running connection to the current server.
        std::function<void(const CurrentVpnState&)> reconnect;
        std::function<bool()> debugView;
        // When the last best-server search ran, in milliseconds since the epoch.
        std::function<std::optional<std::int64_t>()> lastSearch;
        std::function<void()> requestFastServers;
        std::function<void()> sortOwnServers;
        std::function<QCoro::Task<bool>()> isInternetOn;
        std::function<void()> downloadServers;
        std::function<void(const QString&)> showMessage;
        // Opens the personal servers list, which hands a picked server to the action.
        std::function<void(Pick pick)> openPersonalList;
        ServerRowMenu::Actions rowActions;
    };

    // How long the tab waits for a server list before it says there is none.
    static constexpr std::chrono::seconds syncWait{20};

    // The tab over the services of the run; its row dialogs open over it.
    static ServersTab* create(ProviderContainer& container);

    explicit ServersTab(Context context, QWidget* parent = nullptr);

    const ServersTabSections& sections() const { return *m_sections; }
    ServerListView* topList() const { return m_topList; }
    ServerListView* ownList() const { return m_ownList; }
    ServerListView* otherList() const { return m_otherList; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* requestButton() const { return m_request; }
    QPushButton* sortButton() const { return m_sort; }
    QPushButton* showMoreButton() const { return m_showMore; }
    QPushButton* ownTitle() const { return m_ownTitle; }
    QWidget* waitPage() const;
    QWidget* contentPage() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    TextLabel* otherTitle() const { return m_otherTitle; }
    TextLabel* lastCheckedLabel() const { return m_lastChecked; }
    TextLabel* noItemLabel() const { return m_noItem; }
    bool syncWaitElapsed() const { return m_syncWaitElapsed; }

    void selectVpn(const VpnWithStatus& server);
    // What a pick does once the search field has let go: the server becomes the current one, a
    // running connection moves to it and the main tab shows.
    void applyPick(const VpnWithStatus& server);
    // The menu of a row, shown at a point of the screen.
    void showRowMenu(const VpnWithStatus& server, bool own, const QPoint& globalPosition);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The row with its server's specification, which the list of all servers leaves out.
    VpnWithStatus withSpecification(const VpnWithStatus& row) const;
    void rebuild();
    std::optional<std::int64_t> lastSearch() const;
    // "Last Checked: …" as long ago as the last search is now.
    void showLastChecked();
    void waitingForSyncing();
    QCoro::Task<void> refresh();
    void onTesterChanged(const SpeedTesterState& state);
    void onServerInUseChanged();
    // Scrolls the row of the server in use into sight once the lists have it.
    void revealServerInUse();
    void retranslate();

    Context m_context;
    ServersTabSections::Lists m_lists;
    std::shared_ptr<const ServersTabSections> m_sections;
    bool m_syncWaitElapsed = false;
    int m_waits = 0;
    Subscription m_allQuery;
    Subscription m_fastQuery;
    Subscription m_ownQuery;
    Subscription m_ownInUseQuery;
    std::optional<std::string> m_inUse;
    // The tab has opened and has not yet shown the row of the server in use.
    bool m_revealPending = false;
    // The last search's time the sections were built with.
    std::optional<std::int64_t> m_searchBuilt;

    QStackedWidget* m_pages;
    ProgressIndicator* m_waitSpinner;
    TextLabel* m_noServer;
    RaisedButton* m_waitRefresh;
    QScrollArea* m_scroll;
    QWidget* m_topSection;
    TextLabel* m_topTitle;
    QPushButton* m_request;
    ServerListView* m_topList;
    TextLabel* m_lastChecked;
    RelativeTimeTicker* m_lastCheckedTicker;
    QWidget* m_ownSection;
    QPushButton* m_ownTitle;
    QPushButton* m_sort;
    ServerListView* m_ownList;
    QPushButton* m_showMore;
    RaisedButton* m_otherRefresh;
    QWidget* m_otherSection;
    TextLabel* m_otherTitle;
    QLineEdit* m_search;
    ServerListView* m_otherList;
    TextLabel* m_noItem;
};
