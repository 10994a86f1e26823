#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "view/components/confirmation_dialog.h"

// Asks, as a screen with changes not saved is left, whether to save them (true) or discard them
// (false); dismissed, it answers nothing and the screen stays.
class UnsavedChangesDialog final : public ConfirmationDialog {
    Q_OBJECT

public:
    explicit UnsavedChangesDialog(QWidget* parent = nullptr);

    QPushButton* discardButton() const { return cancelButton(); }
    QPushButton* saveButton() const { return yesButton(); }

    // Shows the dialog over the window of `context`.
    static QCoro::Task<std::optional<bool>> openDialog(QWidget* context);
};
