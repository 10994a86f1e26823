/*
 * Fills the confirmation dialog with the texts for leaving unsaved changes, where "no" discards
 * and "yes" saves, and opens it modally. The texts are given as functions of the localizations,
 * not as fixed strings.
 */
#include "view/components/unsaved_changes_dialog.h"

#include "l10n/app_localizations.h"
#include "view/dialog/open_modal.h"

UnsavedChangesDialog::UnsavedChangesDialog(QWidget* parent)
    : ConfirmationDialog([](const AppLocalizations& t) { return t.unsavedChangesTitle(); },
                         {[](const AppLocalizations& t) { return t.unsavedChangesBody(); }},
                         {.no = [](const AppLocalizations& t) { return t.discardChanges(); },
                          .yes = [](const AppLocalizations& t) { return t.save(); }},
                         parent) {
    setObjectName(QStringLiteral("unsavedChangesDialog"));
}

QCoro::Task<std::optional<bool>> UnsavedChangesDialog::openDialog(QWidget* context) {
    // The dialog needs no parent here, since the barrier adopts it.
    return openModal<bool>(context, new UnsavedChangesDialog);
}
