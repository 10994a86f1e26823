/*
 * Builds the VMess form and passes its picks and edits on through change. The constructor fills
 * the security drop-down and the transport section from the initial state and stacks them with the
 * text fields; show later brings just those two up to date.
 */
#include "feature/server_forms/ui/vmess_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "feature/server_forms/ui/member_items.h"
#include "feature/server_forms/ui/transport_bindings.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

VmessScreen::VmessScreen(VmessFormState initial, OnChanged onChanged, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const VmessFormState& s = state();
    m_security = new BorderedDropDownButton<VmessSecurity>(
        texts.security(), MemberItems::byWireValue<VmessSecurity>(), s.security,
        [this](VmessSecurity security) { change({.security = security}); });
    m_security->setObjectName(QStringLiteral("security"));
    m_transport = new TransportSection(
        transportValues(s),
        transportActions<VmessFormState>([this](Changes changes) { change(std::move(changes)); }));
    std::vector<QWidget*> controls = endpointFields();
    controls.push_back(FormFields::text(texts.id(), "id", s.id, setter(&Changes::id)));
    // The numeric option concerns the input field alone: the state holds the alter id as text.
    controls.push_back(FormFields::text(texts.alterId(), "alterId", s.alterId,
                                        setter(&Changes::alterId), {.numeric = true}));
    controls.push_back(m_security);
    FormViewLayout::stack(this, controls, m_transport);
}

// Security has a value in every state, so it needs no fallback here.
void VmessScreen::show(const VmessFormState& s) {
    m_security->setValue(s.security);
    m_transport->setValues(transportValues(s));
}
