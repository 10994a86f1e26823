#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QString>

#include "feature/app/ui/tray_menu_item.h"

// The icon of the application in the system tray, with its tooltip and context menu. Where the
// desktop has no tray (a bare X server, the offscreen platform), nothing is shown and nothing is
// reported; the application runs without it, and the icon shows once a tray appears (a panel that
// starts after the application, as at many logins).
class SystemTray {
public:
    using ClickHandler = std::function<void(int itemId)>;

    virtual ~SystemTray() = default;

    virtual bool isAvailable() const = 0;
    // Shows the icon with its tooltip, replacing those before.
    virtual void setIcon(const QIcon& icon, const QString& toolTip) = 0;
    // Replaces the whole menu.
    virtual void setMenu(const std::vector<TrayMenuItem>& items) = 0;
    // Where clicks on menu items go; one handler for the tray's life.
    virtual void setClickHandler(ClickHandler handler) = 0;
};
