#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "view/components/confirmation_dialog.h"

// Asks before a row is deleted. Callers delete only on true.
class DeleteConfirmationDialog final : public ConfirmationDialog {
    Q_OBJECT

public:
    explicit DeleteConfirmationDialog(QWidget* parent = nullptr);

    // Shows the dialog over the window of `context`: true for Yes, false for Cancel, none when
    // it is dismissed.
    static QCoro::Task<std::optional<bool>> openDialog(QWidget* context);
};
