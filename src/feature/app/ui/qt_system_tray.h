#pragma once

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "feature/app/ui/system_tray.h"

class Clock;
class QMenu;

// The tray through Qt. A press of either mouse button on the icon pops the menu up. A replaced
// menu is deleted only once it is no longer shown, so a click on it still arrives (and is then
// found stale by the handler).
//
// Qt installs the icon only where a tray exists when it is shown, and never later. So while the
// desktop has none, the tray looks for one every `lookInterval` and shows the icon when it comes;
// a tray that goes and comes back later (a restarted panel) takes the icon up again by itself.
class QtSystemTray final : public QObject, public SystemTray {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds lookInterval{1000};

    explicit QtSystemTray(Clock& clock);
    ~QtSystemTray() override;
    Q_DISABLE_COPY_MOVE(QtSystemTray)

    bool isAvailable() const override;
    void setIcon(const QIcon& icon, const QString& toolTip) override;
    void setMenu(const std::vector<TrayMenuItem>& items) override;
    void setClickHandler(ClickHandler handler) override;
    // What the icon's tooltip says now, as the desktop shows it on a hover.
    QString toolTip() const { return m_icon.toolTip(); }

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    static void retire(QMenu* menu);
    void showWhenAvailable();
    QCoro::Task<void> awaitTray();

    Clock& m_clock;
    QSystemTrayIcon m_icon;
    bool m_shown = false;
    bool m_looking = false;
    QPointer<QMenu> m_menu;
    ClickHandler m_clickHandler;
};
