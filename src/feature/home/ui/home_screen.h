#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QWidget>

#include "base/state/state_notifier.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/tester_progress.h"
#include "feature/home/ui/home_drawer.h"
#include "feature/start_button/start_button_state.h"
#include "view/router/route.h"

class AuthNotifier;
class Clock;
class MainTab;
class ProviderContainer;
class QPushButton;
class QStackedWidget;
class TextLabel;

// The screen of "/": the side panel (fixed from 800 wide on, sliding in below that), the three
// tabs of which only the selected one shows, the top bar with the add button, the bottom bar and
// the strip of a running server test.
class HomeScreen final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<HomeTabNotifier> tabs;
        std::shared_ptr<StateNotifier<CurrentVpnState>> current;
        std::shared_ptr<StateNotifier<VpnConnectorState>> connector;
        // What the start button shows; not given: a button that stays idle.
        std::shared_ptr<StateNotifier<StartButtonState>> startButton =
            std::make_shared<StateController<StartButtonState>>(StartButtonState{});
        std::shared_ptr<AuthNotifier> auth;
        Clock* clock = nullptr;
        HomeDrawer::Actions drawer;
        std::function<void()> stopTest;
        std::function<void()> addServer;
        // A press of the start button or of the tray's connect item, made from `screen`.
        std::function<void(QWidget* screen)> pressStart;
        // Sets the tray's icon and its menu in the language shown, with `pressStart` behind the
        // connect item; run when the screen is made and again at every change of language.
        std::function<void(QWidget* screen)> setUpTray;
        // Asked once per showing of the screen.
        std::function<void()> reviewPrompt;
        QString version;
        QString lanLine;
        // Makes the servers tab, when it is first shown.
        std::function<QWidget*()> serversTab;
    };

    static inline const char* const location = "/";
    static Route getRoute(ProviderContainer& container);

    explicit HomeScreen(Context context, QWidget* parent = nullptr);

    void showTester(const TesterProgress& progress);
    void setLanLine(const QString& line);

    bool isWide() const { return m_wide; }
    HomeDrawer* drawer() const { return m_drawer; }
    bool isDrawerOpen() const;
    QPushButton* menuButton() const { return m_menu; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* barItem(int index) const { return m_barItems[index]; }
    QWidget* testStrip() const { return m_strip; }
    QString testStripText() const;
    QPushButton* stopButton() const { return m_stop; }
    MainTab* mainTab() const { return m_mainTab; }
    QWidget* currentTab() const;
    // The page of the tab, made now when it has not been shown yet.
    QWidget* tab(HomeTab which);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void openDrawer();
    void closeDrawer();
    void showTab();
    void retranslate();

    Context m_context;
    TesterProgress m_tester;
    bool m_wide = false;
    bool m_reviewAsked = false;
    HomeDrawer* m_drawer;
    QWidget* m_body;
    QWidget* m_scrim;
    QStackedWidget* m_tabs;
    MainTab* m_mainTab;
    QPushButton* m_menu;
    QPushButton* m_add;
    QWidget* m_bar;
    QPushButton* m_barItems[3];
    // What makes each tab that has not been shown yet.
    std::array<std::function<QWidget*()>, 3> m_tabBuilders;
    QWidget* m_strip;
    TextLabel* m_stripText;
    QPushButton* m_stop;
};
