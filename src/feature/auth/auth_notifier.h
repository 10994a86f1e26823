#pragma once

#include <memory>
#include <utility>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "feature/auth/auth_state.h"

// Holds the account state. The login link that the confirmation e-mail carries ends a pending
// confirmation here, so that the login form shows.
class AuthNotifier final : public StateNotifier<AuthState> {
public:
    explicit AuthNotifier(AuthState initial = {}) : StateNotifier<AuthState>(std::move(initial)) {}

    // The e-mail is confirmed: back to unauthenticated, without an error message.
    void confirmEmailDone() { setState(AuthState{.status = AuthStatus::unauthenticated}); }
};

inline const Provider<AuthNotifier> authNotifierProvider{
    "authNotifierProvider", [](ProviderContainer&) { return std::make_shared<AuthNotifier>(); }};
