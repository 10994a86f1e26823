#pragma once

#include <functional>
#include <memory>

#include "core/repository/dao/vpn_with_status.h"

class QMenu;
class QPoint;
class QWidget;

// The menu of one server row. An own server offers, in this order: test, QR code, copy, share,
// edit (not for a server of the own encrypted format, unless in the debug view) and delete. In the
// debug view every row also copies its full text form, which shows no secrets in other views.
namespace ServerRowMenu {

struct Actions {
    std::function<void(const VpnWithStatus&)> test;
    std::function<void(const VpnWithStatus&)> qrCode;
    std::function<void(const VpnWithStatus&)> copy;
    std::function<void(const VpnWithStatus&)> share;
    std::function<void(const VpnWithStatus&)> edit;
    std::function<void(const VpnWithStatus&)> remove;
    std::function<void(const VpnWithStatus&)> copyDetails;
};

// None when the row has nothing to offer.
std::unique_ptr<QMenu> make(const VpnWithStatus& row, bool own, bool debugView,
                            const Actions& actions, QWidget* parent);
// Shows the menu at the place (it deletes itself when it closes); none when it has nothing.
QMenu* popup(const VpnWithStatus& row, bool own, bool debugView, const Actions& actions,
             QWidget* parent, const QPoint& globalPosition);

}  // namespace ServerRowMenu
