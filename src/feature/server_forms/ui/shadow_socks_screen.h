#pragma once

#include "feature/server_forms/ui/protocol_form_view.h"

template <class T>
class BorderedDropDownButton;

// The Shadowsocks form: remark, address, port, password and the cipher.
class ShadowSocksScreen final : public TypedProtocolFormView<ShadowsocksFormState> {
public:
    ShadowSocksScreen(ShadowsocksFormState state, OnChanged onChanged, QWidget* parent = nullptr);

private:
    void show(const ShadowsocksFormState& state) override;

    BorderedDropDownButton<ShadowSocksSecurity>* m_security;
};
