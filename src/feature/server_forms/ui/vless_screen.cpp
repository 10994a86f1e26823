/*
 * Builds the VLESS form and passes its picks and edits on through change. The constructor fills
 * the flow drop-down and the transport section from the initial state and stacks them with the
 * text fields; show later brings just those two up to date.
 */
#include "feature/server_forms/ui/vless_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "feature/server_forms/ui/member_items.h"
#include "feature/server_forms/ui/transport_bindings.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

VlessScreen::VlessScreen(VlessFormState initial, OnChanged onChanged, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    // The base has taken over `initial` by a move, so the controls are filled from state().
    const VlessFormState& s = state();
    // The empty-labelled none shows while the form has no flow; only a pick stores one.
    m_flow = new BorderedDropDownButton<VlessFlow>(
        texts.flow(), MemberItems::byWireValue<VlessFlow>(), s.flow.value_or(VlessFlow::none),
        [this](VlessFlow flow) { change({.flow = flow}); });
    m_flow->setObjectName(QStringLiteral("flow"));
    m_transport = new TransportSection(
        transportValues(s),
        transportActions<VlessFormState>([this](Changes changes) { change(std::move(changes)); }));
    std::vector<QWidget*> controls = endpointFields();
    controls.push_back(FormFields::text(texts.id(), "id", s.id, setter(&Changes::id)));
    controls.push_back(m_flow);
    controls.push_back(FormFields::text(texts.encryption(), "encryption", s.encryption,
                                        setter(&Changes::encryption)));
    FormViewLayout::stack(this, controls, m_transport);
}

// An absent flow selects none, by the same fallback as in the constructor. The id and encryption
// fields are left alone.
void VlessScreen::show(const VlessFormState& s) {
    m_flow->setValue(s.flow.value_or(VlessFlow::none));
    m_transport->setValues(transportValues(s));
}
