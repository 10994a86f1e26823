/*
 * Builds the SOCKS form from the shared endpoint fields plus user name and password. It has text
 * fields only and keeps the base's empty show(), so a new state replaces the stored copy without
 * changing the screen.
 */
#include "feature/server_forms/ui/socks_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

SocksScreen::SocksScreen(Socks5FormState initial, OnChanged onChanged, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    std::vector<QWidget*> controls = endpointFields();
    controls.push_back(FormFields::text(InterfaceLanguage::texts().username(), "username",
                                        state().username, setter(&Changes::username)));
    controls.push_back(FormFields::password(state().password, setter(&Changes::password)));
    FormViewLayout::stack(this, controls);
}
