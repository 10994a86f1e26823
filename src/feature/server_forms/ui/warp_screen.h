#pragma once

#include <functional>

#include "feature/server_forms/ui/protocol_form_view.h"

class RaisedButton;

// The WARP form: one button. While the state has no peer key it offers to register an account
// (the create action); once one exists it says so, and a press only points the user to the server
// list (the account-exists action). It shows no progress; presses during a registration are
// dropped by the notifier.
class WarpScreen final : public TypedProtocolFormView<WarpFormState> {
public:
    using Action = std::function<void()>;

    WarpScreen(WarpFormState state, Action create, Action accountExists, QWidget* parent = nullptr);

    RaisedButton* button() const { return m_button; }

private:
    void show(const WarpFormState& state) override;

    Action m_create;
    Action m_accountExists;
    RaisedButton* m_button;
};
