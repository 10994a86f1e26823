#pragma once

#include <string>

#include "feature/server_forms/ui/protocol_form_view.h"

// The WireGuard form: remark, address, port, the client's secret key, the server's public key, the
// preshared key, the three reserved bytes, the local addresses and the MTU.
class WireGuardScreen final : public TypedProtocolFormView<WireguardFormState> {
public:
    WireGuardScreen(WireguardFormState state, OnChanged onChanged, QWidget* parent = nullptr);

private:
    void onReservedEdited(const std::string& text, int index);
};
