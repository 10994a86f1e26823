#pragma once

#include <optional>
#include <string>

#include "feature/auth/auth_user.h"

enum class AuthStatus {
    unauthenticated,
    needsEmailConfirmation,
    authenticated,
};

// The state of the user's account on the service. Every replacement notifies, also one with
// equal values (the profile tab refills its form on each).
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    bool isLoading = false;
    std::optional<std::string> errorMessage;
    std::optional<AuthUser> user;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    // The e-mail of the last login or sign-up attempt.
    std::optional<std::string> lastEmail;

    bool operator==(const AuthState&) const = default;
};
