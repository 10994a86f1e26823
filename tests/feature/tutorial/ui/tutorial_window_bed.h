#pragma once

#include <memory>

#include <QDir>
#include <QTest>
#include <QWindow>

#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/auth/auth_notifier.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/show_case_repository.h"
#include "feature/home/ui/home_screen.h"
#include "feature/home/ui/main_tab.h"
#include "feature/start_button/ui/start_button.h"
#include "feature/tutorial/ui/tutorial_overlay.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "view/view_test_window.h"

// Each bed is a fresh installation with a preference file of its own.
inline int beds = 0;

// The home screen in a window of its own with the tutorial over it, on a test clock, counting the
// presses of the start button, the best-server searches the tutorial asks for and the presses of
// "+" (the add screen).
struct TutorialWindowBed {
    explicit TutorialWindowBed(QSize size = {800, 700}) {
        installTheme();
        window = makeThemedWindow(size);
        HomeScreen::Context context{
            .tabs = tabs,
            .current = std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{}),
            .connector = std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{}),
            .auth = std::make_shared<AuthNotifier>(nullptr, nullptr),
            .clock = &clock,
            .addServer = [this] { ++adds; },
            .version = QStringLiteral("1.0.0"),
        };
        home = new HomeScreen(std::move(context), window.get());
        home->setGeometry(window->rect());
        home->show();
        QObject::connect(home->mainTab()->startButton(), &StartButton::pressed,
                         [this] { ++presses; });
        tutorial = std::make_shared<ShowCaseRepository>(ShowCaseRepository::Dependencies{
            .preferences = preferences,
            .tabs = tabs,
            .clock = &clock,
            .startManualSearch = [this] { ++searches; },
        });
        overlay = new TutorialOverlay(home, tutorial, clock);
        processEvents();
    }

    std::optional<ShowCaseStep> step() const { return tutorial->sequence().state(); }
    bool shown(int which) const { return preferences->isShowcaseTutorialShown(which); }
    // A click through the window, as the window system delivers it.
    void click(QPoint where) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, where);
        processEvents();
    }
    QPoint centreOf(const QWidget* widget) const {
        return widget->mapTo(window.get(), widget->rect().center());
    }

    TestClock clock;
    std::shared_ptr<SharedPreferencesRepository> preferences =
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(
                QDir::home().filePath(QStringLiteral("prefs-%1.json").arg(++beds))),
            std::make_shared<FakeDataProtection>());
    std::shared_ptr<HomeTabNotifier> tabs = std::make_shared<HomeTabNotifier>();
    std::unique_ptr<QWidget> window;
    HomeScreen* home = nullptr;
    std::shared_ptr<ShowCaseRepository> tutorial;
    TutorialOverlay* overlay = nullptr;
    int presses = 0;
    int searches = 0;
    int adds = 0;
};
