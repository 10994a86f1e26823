#pragma once

#include <optional>
#include <string>

enum class AuthStatus {
    authenticated,
    unauthenticated,
    needsEmailConfirmation,
};

// The state of the user's account on the service.
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    std::optional<std::string> errorMessage;

    bool operator==(const AuthState&) const = default;
};
