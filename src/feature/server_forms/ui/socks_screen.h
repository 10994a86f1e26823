#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

// The SOCKS form: remark, address, port, user name and password.
class SocksScreen final : public TypedProtocolFormView<Socks5FormState> {
public:
    SocksScreen(Socks5FormState state, OnChanged onChanged, QWidget* parent = nullptr);
};
