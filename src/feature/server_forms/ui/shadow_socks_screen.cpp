/*
 * Builds the Shadowsocks form from the shared endpoint fields, a password field and the cipher
 * drop-down. Edits go through setter() or change(), which replace the stored state and report it.
 * A state from outside reaches only the drop-down, through show().
 */
#include "feature/server_forms/ui/shadow_socks_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "feature/server_forms/ui/member_items.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

ShadowSocksScreen::ShadowSocksScreen(ShadowsocksFormState initial, OnChanged onChanged,
                                     QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    // Reads the cipher from state(), because `initial` has already been moved into the base.
    m_security = new BorderedDropDownButton<ShadowSocksSecurity>(
        InterfaceLanguage::texts().security(), MemberItems::byWireValue<ShadowSocksSecurity>(),
        state().security, [this](ShadowSocksSecurity security) { change({.security = security}); });
    m_security->setObjectName(QStringLiteral("security"));
    // This order is the order on screen, and so decides which refused field showRefusals gives
    // back first.
    std::vector<QWidget*> controls = endpointFields();
    controls.push_back(FormFields::password(state().password, setter(&Changes::password)));
    controls.push_back(m_security);
    FormViewLayout::stack(this, controls);
}

void ShadowSocksScreen::show(const ShadowsocksFormState& s) {
    m_security->setValue(s.security);
}
