/*
 * Builds the Trojan form from the shared endpoint fields, a password field and the transport
 * section, whose edits reach the state through change; show refreshes just that section.
 */
#include "feature/server_forms/ui/trojan_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "feature/server_forms/ui/transport_bindings.h"

TrojanScreen::TrojanScreen(TrojanFormState initial, OnChanged onChanged, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    // `initial` was moved into the base, so the values come from state().
    m_transport = new TransportSection(
        transportValues(state()),
        transportActions<TrojanFormState>([this](Changes changes) { change(std::move(changes)); }));
    std::vector<QWidget*> controls = endpointFields();
    controls.push_back(FormFields::password(state().password, setter(&Changes::password)));
    FormViewLayout::stack(this, controls, m_transport);
}

void TrojanScreen::show(const TrojanFormState& s) {
    m_transport->setValues(transportValues(s));
}
