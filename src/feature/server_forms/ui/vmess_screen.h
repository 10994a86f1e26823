#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

class BorderedDropDown;
class TransportSection;
template <class T>
class BorderedDropDownButton;

// The VMess form: remark, address, port, user id, alter id, security and the transport section.
class VmessScreen final : public TypedProtocolFormView<VmessFormState> {
public:
    VmessScreen(VmessFormState state, OnChanged onChanged, QWidget* parent = nullptr);

private:
    void show(const VmessFormState& state) override;

    BorderedDropDownButton<VmessSecurity>* m_security;
    TransportSection* m_transport;
};
