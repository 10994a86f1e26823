/*
 * Wraps a QSystemTrayIcon whose first setIcon also starts the attempt to show it, at once or
 * through a single polling task. setMenu builds a fresh QMenu whose actions report their ids to
 * the click handler, and activating the icon pops up the latest one.
 */
#include "feature/app/ui/qt_system_tray.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"

QtSystemTray::QtSystemTray(Clock& clock) : m_clock(clock) {
    connect(&m_icon, &QSystemTrayIcon::activated, this, &QtSystemTray::onActivated);
}

QtSystemTray::~QtSystemTray() {
    // The menu has no parent to delete it; retired menus see to their own deletion.
    delete m_menu;
}

bool QtSystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::setIcon(const QIcon& icon, const QString& toolTip) {
    m_icon.setIcon(icon);
    m_icon.setToolTip(toolTip);
    showWhenAvailable();
}

void QtSystemTray::showWhenAvailable() {
    if (m_shown || m_looking) {
        return;
    }
    if (isAvailable()) {
        m_shown = true;
        m_icon.show();
        return;
    }
    m_looking = true;
    spawnGuarded(awaitTray());
}

QCoro::Task<void> QtSystemTray::awaitTray() {
    const QPointer<QObject> self(this);
    for (;;) {
        QCoro::Task<bool> waiting = m_clock.sleepFor(lookInterval, self);
        const bool alive = co_await std::move(waiting);
        // False means the tray is gone, so no member may be touched after it.
        if (!alive) {
            co_return;
        }
        if (isAvailable()) {
            break;
        }
    }
    // Cleared first, or showWhenAvailable would return at its own guard.
    m_looking = false;
    showWhenAvailable();
}

void QtSystemTray::setMenu(const std::vector<TrayMenuItem>& items) {
    auto* menu = new QMenu;
    for (const auto& item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        // Copied, because the item belongs to the caller's list and the click comes later.
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_clickHandler) {
                m_clickHandler(id);
            }
        });
    }
    retire(m_menu);
    m_menu = menu;
}

void QtSystemTray::setClickHandler(ClickHandler handler) {
    m_clickHandler = std::move(handler);
}

void QtSystemTray::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (m_menu && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)) {
        m_menu->popup(QCursor::pos());
    }
}

void QtSystemTray::retire(QMenu* menu) {
    if (!menu) {
        return;
    }
    // An open menu waits for its hiding; deleteLater then lets the pending click run first.
    if (menu->isVisible()) {
        connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    } else {
        menu->deleteLater();
    }
}
