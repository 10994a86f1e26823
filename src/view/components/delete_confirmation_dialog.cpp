/*
 * Fills the general confirmation with the deletion texts, leaving the answers at their defaults,
 * and offers a coroutine that opens it as a modal and yields the choice.
 */
#include "view/components/delete_confirmation_dialog.h"

#include "l10n/app_localizations.h"
#include "view/dialog/open_modal.h"

DeleteConfirmationDialog::DeleteConfirmationDialog(QWidget* parent)
    : ConfirmationDialog([](const AppLocalizations& t) { return t.confirmDeletion(); },
                         {[](const AppLocalizations& t) { return t.confirmDeletionBody(); }},
                         parent) {}

QCoro::Task<std::optional<bool>> DeleteConfirmationDialog::openDialog(QWidget* context) {
    return openModal<bool>(context, new DeleteConfirmationDialog);
}
