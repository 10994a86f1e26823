#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "feature/app/ui/system_tray.h"
#include "feature/app/ui/tray_status.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/start_button/start_button_state.h"
#include "l10n/app_localizations.h"

class QMainWindow;
class QWidget;

// The application's window and its icon in the system tray.
//
// The window opens at 800 × 700 in the middle of the screen. Closing it, like the tray's exit
// item, first resets the system settings (the system proxy and the core's network settings),
// waiting at most `resetBound` for that, and then quits with code 0, also when the reset fails or
// takes too long: quitting while the reset still ran could leave the system proxy pointing at a
// port where nothing listens any more.
//
// The tray's menu has a connect item that does what a press of the start button does and says
// so: connect when idle, stop connecting while connecting (also while a lost connection's core
// tries again), disconnect when connected; then a separator and an exit item. The menu is rebuilt
// whole whenever the start button's state changes. The
// tray's icon and tooltip say whether the application is idle, connecting, connected or has lost
// its connection (`trayStatus`), and change when that does.
class DesktopAppManager final : public QObject {
    Q_OBJECT

public:
    static constexpr int windowWidth = 800;
    static constexpr int windowHeight = 700;

    struct Dependencies {
        StateNotifier<StartButtonState>& startButtonState;
        std::unique_ptr<SystemTray> tray;
        // The logo, for the window and, with the status's badge, the tray.
        QString trayIconPath;
        // Clears the system proxy, then asks the core to reset the network settings.
        std::function<QCoro::Task<void>()> resetSystemSettings;
        // QCoreApplication::exit when not given.
        std::function<void(int exitCode)> quit;
        std::chrono::milliseconds resetBound{3000};
    };

    explicit DesktopAppManager(Dependencies dependencies);
    ~DesktopAppManager() override;
    Q_DISABLE_COPY_MOVE(DesktopAppManager)

    // Makes the window; it is shown, sized, centred and focused on the next turn of the event
    // loop, without waiting here.
    QCoro::Task<void> init();
    QMainWindow* window() const;
    // Keeps the window from showing until released: start-up first puts back what an earlier run
    // left changed on the desktop. Released, it shows when its time has come meanwhile.
    void holdWindow();
    void releaseWindow();
    // Brings the shown window to the front, restored when minimised, and gives it the focus: a
    // later launch of the application asked for it.
    void raiseWindow();
    // Takes the window down with the root view in it. Start-up calls it before the root
    // container goes, because the root view reads the container while it goes.
    void destroyWindow();

    // What the window shows: the root view, or, when the start failed, the error's message with a
    // way to quit.
    void setRootView(QWidget* view);
    void showStartupFailure(const QString& message);

    // Called by the home screen whenever its dependencies change: keeps the action of the connect
    // item, sets the icon and rebuilds the menu with the given texts.
    QCoro::Task<void> initTrayManager(std::shared_ptr<const AppLocalizations> texts,
                                      std::function<void()> connectCallback);
    // The connection whose loss the tray's icon and tooltip tell; called with the home screen's
    // dependencies too, and kept until another one comes.
    void followConnection(std::shared_ptr<StateNotifier<VpnConnectorState>> connection);
    // The menu as last built.
    const std::vector<TrayMenuItem>& trayMenu() const { return m_trayMenu; }
    // A click on a menu item; an id that is not in the current menu does nothing.
    void trayMenuItemHandler(int itemId);

    // Clears the system proxy and resets the core's network settings, without quitting.
    QCoro::Task<void> resetSystemSettings();
    // Resets the system settings (bounded), then quits with code 0. Runs once.
    QCoro::Task<void> exitApp();

Q_SIGNALS:
    void systemSettingsResetEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWindow();
    void setupTrayMenuListener();
    void updateTrayMenuLabel();
    void updateTrayIcon();
    QCoro::Task<void> resetSystemSettingsWithinBound();

    Dependencies m_dependencies;
    std::unique_ptr<QMainWindow> m_window;
    std::shared_ptr<const AppLocalizations> m_texts;
    std::function<void()> m_connectCallback;
    std::vector<TrayMenuItem> m_trayMenu;
    int m_nextItemId = 1;
    Subscription m_trayListener;
    std::shared_ptr<StateNotifier<VpnConnectorState>> m_connection;
    Subscription m_connectionListener;
    // What the tray shows, so that the connection's every tick (its rates, its duration) does not
    // draw the icon again.
    std::optional<TrayStatus> m_trayStatus;
    QString m_trayToolTip;
    bool m_exiting = false;
    bool m_windowHeld = false;
    bool m_showWhenReleased = false;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<DesktopAppManager> desktopAppManagerProvider{
    "desktopAppManagerProvider", Provider<DesktopAppManager>::Unimplemented{}};
