/*
 * Builds the menu of one server row and shows it at a point on the screen. The entries depend on
 * whether the server is an own one and on the debug view, and a menu without entries is never
 * shown. Each entry carries its own copy of the row and of its callback, so the list may change
 * while the menu is open.
 */
#include "feature/home/servers/ui/server_row_menu.h"

#include <QMenu>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace ServerRowMenu {

std::unique_ptr<QMenu> make(const VpnWithStatus& row, bool own, bool debugView,
                            const Actions& actions, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    const auto add = [&](const char* name, const QString& text, const QString& icon,
                         const std::function<void(const VpnWithStatus&)>& action) {
        QAction* entry = menu->addAction(QIcon::fromTheme(icon), text);
        // The object name stays the same in every language, unlike the text.
        entry->setObjectName(QString::fromLatin1(name));
        QObject::connect(entry, &QAction::triggered, menu.get(), [action, row] {
            // An entry without a callback is still listed, but picking it does nothing.
            if (action) {
                action(row);
            }
        });
    };
    const AppLocalizations& t = InterfaceLanguage::texts();
    if (own) {
        add("test", t.serverActionTest(), QStringLiteral("network-wireless"), actions.test);
        add("qrCode", t.qrcode(), QStringLiteral("view-barcode-qr"), actions.qrCode);
        add("copy", t.serverActionCopy(), QStringLiteral("edit-copy"), actions.copy);
        add("share", t.serverActionShare(), QStringLiteral("emblem-shared"), actions.share);
        if (row.vpn.protocol != VPNProtocol::skarnelio || debugView) {
            add("edit", t.serverActionEdit(), QStringLiteral("document-edit"), actions.edit);
        }
        add("delete", t.serverActionDelete(), QStringLiteral("edit-delete"), actions.remove);
    }
    if (debugView) {
        if (own) {
            menu->addSeparator();
        }
        add("copyDetails", QString::fromStdString(row.vpn.owner.value_or(row.vpn.id.value_or(""))),
            QStringLiteral("edit-copy"), actions.copyDetails);
    }
    // This is the case for a row that is not an own server outside the debug view.
    if (menu->actions().isEmpty()) {
        return nullptr;
    }
    return menu;
}

QMenu* popup(const VpnWithStatus& row, bool own, bool debugView, const Actions& actions,
             QWidget* parent, const QPoint& globalPosition) {
    std::unique_ptr<QMenu> menu = make(row, own, debugView, actions, parent);
    if (!menu) {
        return nullptr;
    }
    QMenu* shown = menu.release();
    // From here the menu owns itself. The call to popup does not wait for a choice, so the
    // returned pointer is good only until the menu closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPosition);
    return shown;
}

}  // namespace ServerRowMenu
