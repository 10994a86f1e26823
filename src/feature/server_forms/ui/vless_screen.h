#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

class TransportSection;
template <class T>
class BorderedDropDownButton;

// The VLESS form: remark, address, port, user id, flow, encryption and the transport section.
class VlessScreen final : public TypedProtocolFormView<VlessFormState> {
public:
    VlessScreen(VlessFormState state, OnChanged onChanged, QWidget* parent = nullptr);

private:
    void show(const VlessFormState& state) override;

    BorderedDropDownButton<VlessFlow>* m_flow;
    TransportSection* m_transport;
};
