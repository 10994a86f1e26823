#include "view/components/admin_privilege_dialog.h"

#include <QtGlobal>

#include "l10n/app_localizations.h"
#include "view/dialog/open_modal.h"

namespace {

using Text = ConfirmationDialog::Text;

// Windows runs a tunnel with the rights of an administrator, so its dialog says how to get them;
// elsewhere there is no tunnel at all, and the dialog says so instead of giving Windows advice.
#ifdef Q_OS_WIN
Text title() {
    return [](const AppLocalizations& t) { return t.adminPrivilegeTitle(); };
}
std::vector<Text> paragraphs() {
    return {[](const AppLocalizations& t) { return t.adminPrivilegeMessage(); },
            [](const AppLocalizations& t) { return t.adminPrivilegeWindowsHint(); },
            [](const AppLocalizations& t) { return t.adminPrivilegeRunAsProxy(); }};
}
#else
Text title() {
    return [](const AppLocalizations& t) { return t.vpnModeUnavailableTitle(); };
}
std::vector<Text> paragraphs() {
    return {[](const AppLocalizations& t) { return t.vpnModeUnavailableMessage(); },
            [](const AppLocalizations& t) { return t.adminPrivilegeRunAsProxy(); }};
}
#endif

}  // namespace

AdminPrivilegeDialog::AdminPrivilegeDialog(QWidget* parent)
    : ConfirmationDialog(title(), paragraphs(), parent) {}

QCoro::Task<std::optional<bool>> AdminPrivilegeDialog::openDialog(QWidget* context) {
    return openModal<bool>(context, new AdminPrivilegeDialog);
}
