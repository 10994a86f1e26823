#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

// The SSH tunnel form: remark, address, port, user name and password.
class SSHTunnelScreen final : public TypedProtocolFormView<SshFormState> {
public:
    SSHTunnelScreen(SshFormState state, OnChanged onChanged, QWidget* parent = nullptr);
};
