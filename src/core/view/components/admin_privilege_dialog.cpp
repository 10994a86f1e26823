/*
 * Supplies a ConfirmationDialog with a title and three message texts, each given as a function of
 * AppLocalizations, so the wording comes from whichever translation is passed in.
 */
#include "core/view/components/admin_privilege_dialog.h"

#include "core/view/dialog/open_modal.h"
#include "l10n/app_localizations.h"

AdminPrivilegeDialog::AdminPrivilegeDialog(QWidget* parent)
    : ConfirmationDialog([](const AppLocalizations& t) { return t.adminPrivilegeTitle(); },
                         {[](const AppLocalizations& t) { return t.adminPrivilegeMessage(); },
                          [](const AppLocalizations& t) { return t.adminPrivilegeWindowsHint(); },
                          [](const AppLocalizations& t) { return t.adminPrivilegeRunAsProxy(); }},
                         parent) {}

QCoro::Task<std::optional<bool>> AdminPrivilegeDialog::openDialog(QWidget* context) {
    // The dialog gets no parent here; openModal receives it together with the context widget.
    return openModal<bool>(context, new AdminPrivilegeDialog);
}
