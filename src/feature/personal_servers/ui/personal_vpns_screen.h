#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "base/state/async_value_notifier.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/model/subscription.h"
#include "feature/home/servers/ui/server_row_menu.h"
#include "feature/personal_servers/personal_vpns_state.h"
#include "feature/speed_tester/speed_tester_state.h"
#include "view/router/route.h"

class Database;
class PersonalVPNsNotifier;
class ProviderContainer;
class QLineEdit;
class QToolButton;
class QPropertyAnimation;
class ScreenAppBar;
class ServerListView;
class TextLabel;

// The full, paged list of the user's own servers, pushed over the home screen: searched, narrowed
// to one subscription, sorted by speed, worked on row by row. A picked server closes the screen
// and goes to the opener.
class PersonalVPNsScreen final : public QWidget {
    Q_OBJECT

public:
    using Pick = std::function<void(const VpnWithStatus&)>;

    struct Context {
        std::shared_ptr<PersonalVPNsNotifier> notifier;
        // Keeps the notifier while the screen lives.
        std::shared_ptr<const void> keepNotifier;
        std::shared_ptr<Database> database;
        std::shared_ptr<StateNotifier<SpeedTesterState>> tester;
        std::function<void()> sortOwnServers;
        std::function<bool()> debugView;
        ServerRowMenu::Actions rowActions;
        std::function<void()> close;
        Pick pick;
    };

    static inline const char* const location = "/personal-vpns";
    // The route's extra is the pick action.
    static Route getRoute(ProviderContainer& container);
    // Pushes the screen; `pick` runs with the server picked there, after the screen has closed.
    static void toNavigate(ProviderContainer& container, Pick pick);

    explicit PersonalVPNsScreen(Context context, QWidget* parent = nullptr);

    ScreenAppBar* appBar() const { return m_appBar; }
    QToolButton* speedButton() const { return m_speed; }
    QToolButton* filterButton() const { return m_filter; }
    QToolButton* searchButton() const { return m_searchToggle; }
    QLineEdit* searchField() const { return m_search; }
    // What holds the search field and slides open and closed.
    QWidget* searchBox() const { return m_searchBox; }
    bool isSearchShown() const { return m_searchShown; }
    ServerListView* list() const { return m_list; }
    TextLabel* noItemLabel() const { return m_noItem; }

    // The subscription dialog, and what its answer does.
    QCoro::Task<void> chooseSubscription();
    void showRowMenu(const VpnWithStatus& server, const QPoint& globalPosition);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState(const PersonalVPNsState& state);
    void onScrolled();
    void onPicked(const VpnWithStatus& server);
    void toggleSearch();
    void retranslate();

    Context m_context;
    Subscription m_state;
    ScreenAppBar* m_appBar;
    QToolButton* m_speed;
    QToolButton* m_filter;
    QToolButton* m_searchToggle;
    QLineEdit* m_search;
    QWidget* m_searchBox;
    QPropertyAnimation* m_slide;
    bool m_searchShown = false;
    ServerListView* m_list;
    TextLabel* m_noItem;
};
