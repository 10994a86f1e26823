#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "view/components/confirmation_dialog.h"

// Offers proxy mode when a start in VPN mode cannot go on: on Windows for want of administrator
// rights, elsewhere because the platform has no tunnel. Its caller switches to proxy mode only on
// true; false and no answer both abandon the start.
class AdminPrivilegeDialog final : public ConfirmationDialog {
    Q_OBJECT

public:
    explicit AdminPrivilegeDialog(QWidget* parent = nullptr);

    // Shows the dialog over the window of `context`: true for Yes, false for Cancel, none when
    // it is dismissed.
    static QCoro::Task<std::optional<bool>> openDialog(QWidget* context);
};
