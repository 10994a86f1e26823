#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "feature/app/ui/system_tray.h"

class QMenu;

// The tray through Qt. A press of either mouse button on the icon pops the menu up. A replaced
// menu is deleted only once it is no longer shown, so a click on it still arrives (and is then
// found stale by the handler).
class QtSystemTray final : public QObject, public SystemTray {
    Q_OBJECT

public:
    QtSystemTray();
    ~QtSystemTray() override;
    Q_DISABLE_COPY_MOVE(QtSystemTray)

    bool isAvailable() const override;
    void setIcon(const QString& path) override;
    void setMenu(const std::vector<TrayMenuItem>& items) override;
    void setClickHandler(ClickHandler handler) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    static void retire(QMenu* menu);

    QSystemTrayIcon m_icon;
    QPointer<QMenu> m_menu;
    ClickHandler m_clickHandler;
};
