/*
 * Drives the desktop manager through its injected dependencies and checks the window, the tray and
 * the way out of the application. Tests change the start button or connection state, then read
 * what the manager pushed into a recording tray, or click a menu id as the tray would. Quitting
 * only stores an exit code, so a test can see both that it happened and that it had not happened
 * yet. Work that suspends needs the event loop, hence the waits around windows and exits.
 */
#include <memory>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/startup_failure_view.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "view/theme/app_colors.h"

namespace {

// Draws nothing and keeps what it is given in a record shared with the test, because the manager
// takes ownership of the tray itself.
class FakeSystemTray final : public SystemTray {
public:
    struct Record {
        // Menus, icons and tooltips are appended, not replaced, so tests can count redraws as well
        // as look at the latest one.
        std::vector<std::vector<TrayMenuItem>> menus;
        std::vector<QImage> icons;
        std::vector<QString> toolTips;
        // Holds the manager's handler; calling it with an id stands for a user's click on that
        // item.
        ClickHandler click;
    };
    explicit FakeSystemTray(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    bool isAvailable() const override { return false; }
    void setIcon(const QIcon& icon, const QString& toolTip) override {
        // Rendered at a fixed 64 pixels because the badge test samples a pixel by its coordinates.
        m_record->icons.push_back(icon.pixmap(64, 64).toImage());
        m_record->toolTips.push_back(toolTip);
    }
    void setMenu(const std::vector<TrayMenuItem>& items) override {
        m_record->menus.push_back(items);
    }
    void setClickHandler(ClickHandler handler) override { m_record->click = std::move(handler); }

private:
    std::shared_ptr<Record> m_record;
};

class DesktopAppManagerTest : public ::testing::Test {
protected:
    // The manager refers to the fixture's start button and its callbacks use the fixture, so tests
    // keep it in a local variable, which is destroyed first. The default bound of 3 s is far above
    // the 20 ms the slow resets take; the test of a hanging reset passes a shorter one.
    std::unique_ptr<DesktopAppManager> makeManager(std::chrono::milliseconds resetBound = 3s) {
        return std::make_unique<DesktopAppManager>(DesktopAppManager::Dependencies{
            .startButtonState = startButton,
            .tray = std::make_unique<FakeSystemTray>(tray),
            .trayIconPath = QStringLiteral(":/assets/skarnelio_logo.svg"),
            .resetSystemSettings = [this]() -> QCoro::Task<void> { co_await reset(); },
            .quit = [this](int code) { exitCode = code; },
            .resetBound = resetBound,
        });
    }
    static std::shared_ptr<const AppLocalizations> texts(const char* language) {
        return lookupAppLocalizations(language);
    }
    // Reads the last menu the tray received, so initTrayManager must have run before, or there is
    // no last element.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& item : tray->menus.back()) {
            out.push_back(item.key);
        }
        return out;
    }
    // Looks in the manager's current menu, whose ids change when the menu is rebuilt; ask again
    // after a state change instead of keeping an id. A missing key throws, so the test fails at
    // the lookup.
    const TrayMenuItem& item(const DesktopAppManager& manager, const char* key) const {
        for (const auto& i : manager.trayMenu()) {
            if (i.key == key) {
                return i;
            }
        }
        throw std::logic_error("no such item");
    }

    StateController<StartButtonState> startButton{StartButtonState{}};
    std::shared_ptr<FakeSystemTray::Record> tray = std::make_shared<FakeSystemTray::Record>();
    // Called through the fixture when the manager resets, so a test may replace it beforehand. A
    // coroutine lambda's captures live in the lambda object, not in the coroutine, so one with
    // captures must stay here until its coroutine has finished.
    std::function<QCoro::Task<void>()> reset = []() -> QCoro::Task<void> { co_return; };
    // Empty until the manager asks to quit, which keeps "not yet" apart from exit code 0.
    std::optional<int> exitCode;
};

TEST_F(DesktopAppManagerTest, TheWindowOpensAt800By700InTheMiddleOfTheScreen) {
    auto manager = makeManager();
    runTask(manager->init());
    QMainWindow* window = manager->window();
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Checked first, so a platform with another screen stops here and is not mistaken for wrong
    // placement. With the screen's origin at 0,0 the window lies at 560,190, and both centres
    // round down to 959,539.
    ASSERT_EQ(available.size(), QSize(1920, 1080));
    EXPECT_EQ(window->size(), QSize(800, 700));
    EXPECT_EQ(window->geometry().center(), available.center());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("skarnelio"));
    EXPECT_FALSE(window->isMaximized() || window->isMinimized() || window->isFullScreen());
}

// The first item says what a press of the start button does in its state: while connecting (also
// while a lost connection's core tries again, which the button shows as connecting) a press stops.
TEST_F(DesktopAppManagerTest, TheConnectItemFollowsTheStartButton) {
    auto manager = makeManager();
    runTask(manager->initTrayManager(texts("en"), [] {}));
    // The separator has an empty key, hence the empty string in the middle.
    EXPECT_EQ(keys(), (std::vector<std::string>{"connect", "", "exit"}));
    EXPECT_EQ(tray->menus.back()[1].kind, TrayMenuItem::Kind::separator);
    EXPECT_FALSE(tray->menus.back()[1].enabled);
    EXPECT_EQ(tray->menus.back()[2].label, QStringLiteral("Exit"));

    struct Case {
        StartButtonStatus status;
        QString label;
    };
    // Idle comes last, so its label has to come back after the others and is not just left from
    // the start.
    for (const Case& c :
         {Case{StartButtonStatus::connecting, QStringLiteral("Stop connecting to the VPN")},
          Case{StartButtonStatus::connected, QStringLiteral("Disconnect")},
          Case{StartButtonStatus::idle, QStringLiteral("Connect")}}) {
        startButton.setState({c.status, c.status == StartButtonStatus::connecting});
        EXPECT_EQ(tray->menus.back()[0].label, c.label) << enumName(c.status);
        // The tray must hold the very menu the manager reports, since clicks are resolved by the
        // ids in it.
        EXPECT_EQ(manager->trayMenu(), tray->menus.back());
    }
}

// The icon's badge and the tooltip say the state; the connection's ticks (rates, duration) draw
// nothing again, and a lost connection stays lost on the idle start button.
TEST_F(DesktopAppManagerTest, TheTrayIconAndTooltipFollowTheConnection) {
    auto manager = makeManager();
    const auto connection =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    runTask(manager->initTrayManager(texts("en"), [] {}));
    manager->followConnection(connection);
    // Exactly one tooltip so far: following a connection that is still in its initial state must
    // not draw again.
    ASSERT_EQ(tray->toolTips, std::vector<QString>{QStringLiteral("skarnelio\nNot connected")});
    // The badge's place in the lower corner of the 64-pixel picture.
    const auto badge = [this] { return tray->icons.back().pixelColor(47, 47); };
    // Taken before any badge is drawn; it is the expected colour for the cases whose badge is 0.
    const QColor logoThere = badge();

    struct Case {
        const char* what;
        StartButtonState button;
        VpnConnectorState connection;
        QString toolTip;
        QRgb badge;  // 0: the logo alone
    };
    // The cases run in sequence on one manager. The retry has a connecting button and a lost
    // connection, and the loss must win; the last case checks that the error badge goes away
    // again.
    const Case cases[] = {
        {"connecting",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::starting},
         QStringLiteral("skarnelio\nConnecting…"),
         TrayBadge::connecting},
        {"connected",
         {StartButtonStatus::connected, false},
         {.state = VpnState::started},
         QStringLiteral("skarnelio\nConnected"),
         TrayBadge::connected},
        {"lost",
         {StartButtonStatus::idle, false},
         {.connectionLost = true},
         QStringLiteral("skarnelio\nConnection lost"),
         AppColors::error},
        {"retrying after a loss",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::lost, .connectionLost = true},
         QStringLiteral("skarnelio\nConnection lost"),
         AppColors::error},
        {"stopped",
         {StartButtonStatus::idle, false},
         {},
         QStringLiteral("skarnelio\nNot connected"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two states are set one after the other, so a mixture may be drawn in between; only
        // the latest tooltip and icon are compared.
        startButton.setState(c.button);
        connection->setState(c.connection);
        EXPECT_EQ(tray->toolTips.back(), c.toolTip);
        EXPECT_EQ(badge(), c.badge ? QColor::fromRgba(c.badge) : logoThere);
    }

    startButton.setState({StartButtonStatus::connected, false});
    connection->setState({.state = VpnState::started});
    // Counted after both states have settled on connected, so the three ticks below are the only
    // possible source of further icons.
    const auto drawn = tray->icons.size();
    for (int second = 1; second <= 3; ++second) {
        connection->setState(connection->state().copyWith(
            {.upStreamSpeed = 100.0 * second, .duration = std::chrono::seconds(second)}));
    }
    EXPECT_EQ(tray->icons.size(), drawn);

    // In the language of the texts the home screen hands over.
    runTask(manager->initTrayManager(texts("ar"), [] {}));
    // The connection is still started from the ticks, so the second initTrayManager must keep
    // following it and only change the language.
    const auto arabic = lookupAppLocalizations("ar");
    EXPECT_EQ(tray->toolTips.back(), QStringLiteral("skarnelio\n") + arabic->connected());
}

TEST_F(DesktopAppManagerTest, EveryMenuHasFreshIdsAndAStaleClickDoesNothing) {
    auto manager = makeManager();
    int connects = 0;
    runTask(manager->initTrayManager(texts("en"), [&] { ++connects; }));
    // Ids are copied as numbers because the state change below replaces the menu.
    const int oldConnect = item(*manager, "connect").id;
    const int oldExit = item(*manager, "exit").id;
    startButton.setState({StartButtonStatus::connected, false});
    EXPECT_NE(item(*manager, "connect").id, oldConnect);

    tray->click(oldConnect);
    tray->click(oldExit);
    tray->click(item(*manager, "connect").id - 1);  // the old menu's separator
    // An exit may finish through the event loop, so pending events run before the absence of an
    // exit code means anything.
    processEvents();
    EXPECT_EQ(connects, 0);
    EXPECT_FALSE(exitCode);

    tray->click(item(*manager, "connect").id);
    EXPECT_EQ(connects, 1);
}

TEST_F(DesktopAppManagerTest, TheStateListenerIsRegisteredOnce) {
    auto manager = makeManager();
    runTask(manager->initTrayManager(texts("en"), [] {}));
    runTask(manager->initTrayManager(texts("en"), [] {}));
    runTask(manager->initTrayManager(texts("en"), [] {}));
    // Counted after the three calls, as they may send menus themselves. One state change must then
    // add one menu; a listener per call would add three.
    const auto before = tray->menus.size();
    startButton.setState({StartButtonStatus::connecting, true});
    EXPECT_EQ(tray->menus.size(), before + 1);
}

TEST_F(DesktopAppManagerTest, ALanguageChangeRelabelsTheMenu) {
    auto manager = makeManager();
    int firstAction = 0;
    int secondAction = 0;
    runTask(manager->initTrayManager(texts("en"), [&] { ++firstAction; }));
    runTask(manager->initTrayManager(texts("de"), [&] { ++secondAction; }));
    const auto german = lookupAppLocalizations("de");
    EXPECT_EQ(item(*manager, "connect").label, german->connect());
    EXPECT_EQ(item(*manager, "exit").label, german->exit());
    // Guards the comparisons above: if German fell back to the English text, they would hold
    // without any relabelling.
    ASSERT_NE(german->connect(), QStringLiteral("Connect"));

    startButton.setState({StartButtonStatus::connected, false});
    EXPECT_EQ(item(*manager, "connect").label, german->disconnect());
    // The second call must replace the action along with the texts, so only the second counter
    // moves.
    tray->click(item(*manager, "connect").id);
    EXPECT_EQ(firstAction, 0);
    EXPECT_EQ(secondAction, 1);
}

TEST_F(DesktopAppManagerTest, ExitResetsTheSystemSettingsThenQuitsWithZero) {
    std::vector<std::string> steps;
    reset = [&]() -> QCoro::Task<void> {
        steps.push_back("reset");
        // Suspends the reset, which leaves a moment in which it has begun but quitting must still
        // wait.
        co_await QCoro::sleepFor(20ms);
        steps.push_back("reset done");
    };
    auto manager = makeManager();
    runTask(manager->init());
    runTask(manager->initTrayManager(texts("en"), [] {}));
    tray->click(item(*manager, "exit").id);
    // The click runs the reset up to its first suspension before returning, so the first step is
    // there without turning the event loop.
    EXPECT_EQ(steps, std::vector<std::string>{"reset"});
    EXPECT_FALSE(exitCode);
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"reset", "reset done"}));
    EXPECT_FALSE(manager->window()->isVisible());
}

TEST_F(DesktopAppManagerTest, ExitQuitsWhenTheResetFailsOrHangs) {
    struct Case {
        const char* what;
        std::function<QCoro::Task<void>()> reset;
        const char* logged;
    };
    const Case cases[] = {
        {"fails",
         []() -> QCoro::Task<void> {
             // Suspending first makes the exception arrive while the manager is waiting, not
             // during the call that starts the reset.
             co_await QCoro::sleepFor(1ms);
             throw std::runtime_error("no channel");
         },
         "Resetting the system settings failed"},
        // Far beyond the bound, and still over before the test's process ends.
        {"hangs", []() -> QCoro::Task<void> { co_await QCoro::sleepFor(1s); },
         "Resetting the system settings did not end in time"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Without this, the 0 left by the first case would satisfy the second even if it never
        // quit.
        exitCode.reset();
        reset = c.reset;
        // With a bound of 100 ms the one-second reset overruns tenfold, while the 2 s given to
        // exitApp still leaves ample room. Neither init nor initTrayManager has run, so exiting
        // must work without them.
        auto manager = makeManager(100ms);
        runTask(manager->exitApp(), 2s);
        EXPECT_EQ(exitCode, 0) << c.what;
        // Either trouble is logged exactly once as a warning and nothing as severe, because the
        // application still quits normally.
        EXPECT_EQ(log.matching(LogLevel::Warning, c.logged).size(), 1u) << c.what << "\n"
                                                                        << log.dump();
        EXPECT_TRUE(log.matching(LogLevel::Severe).empty()) << c.what;
    }
}

TEST_F(DesktopAppManagerTest, ClosingTheWindowWaitsForTheResetThenQuits) {
    bool resetEnded = false;
    reset = [&]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(20ms);
        resetEnded = true;
    };
    auto manager = makeManager();
    runTask(manager->init());
    // Waits until the window is really shown; otherwise its being hidden after close() would prove
    // nothing.
    ASSERT_TRUE(runUntil([&] { return manager->window()->isVisible(); }));
    manager->window()->close();
    // The window disappears at once, while the exit code comes only after the 20 ms reset.
    EXPECT_FALSE(manager->window()->isVisible());
    EXPECT_FALSE(exitCode);
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    EXPECT_TRUE(resetEnded);
    EXPECT_EQ(*exitCode, 0);
}

TEST_F(DesktopAppManagerTest, AFailedStartShowsItsMessageAndAWayToQuit) {
    auto manager = makeManager();
    runTask(manager->init());
    manager->showStartupFailure(QStringLiteral("StateError: The native core did not start"));
    // The failure view takes the place of the window's central widget, so init must have made the
    // window first.
    auto* view = qobject_cast<StartupFailureView*>(manager->window()->centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("startupFailureMessage"))->text(),
              QStringLiteral("StateError: The native core did not start"));
    auto* quit = view->findChild<QPushButton*>(QStringLiteral("startupFailureQuit"));
    EXPECT_EQ(quit->text(), QStringLiteral("Exit"));
    // initTrayManager was never called, so this button has to lead out of the application without
    // a tray menu.
    QTest::mouseClick(quit, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 0);
}

}  // namespace
