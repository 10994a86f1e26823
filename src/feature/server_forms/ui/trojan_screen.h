#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

class TransportSection;

// The Trojan form: remark, address, port, password and the transport section.
class TrojanScreen final : public TypedProtocolFormView<TrojanFormState> {
public:
    TrojanScreen(TrojanFormState state, OnChanged onChanged, QWidget* parent = nullptr);

private:
    void show(const TrojanFormState& state) override;

    TransportSection* m_transport;
};
