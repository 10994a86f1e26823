#pragma once

#include <optional>
#include <string>

#include "feature/auth/auth_user.h"

enum class AuthStatus {
    unauthenticated,
    needsEmailConfirmation,
    authenticated,
};

// The requests of the account forms.
enum class AuthOperation { login, signUp, updateProfile };

// A failed request of an account form: which form's, and what to tell the user.
struct AuthError {
    // The texts of the interface for a failure without words of the service.
    enum class Kind {
        serviceMessage,  // the service said why: `serviceMessage`
        requestFailed,   // the service refused without saying why
        loginFailed,     // no answer, or an answer that could not be read
        signUpFailed,
        updateFailed,
        missingToken,  // a profile save without a session token
    };

    AuthOperation operation;
    Kind kind;
    // The service's own words, as received (kind serviceMessage).
    std::string serviceMessage;

    bool operator==(const AuthError&) const = default;
};

// The state of the user's account on the service. Every replacement notifies, also one with
// equal values (the profile tab refills its form on each).
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    bool isLoading = false;
    std::optional<AuthError> error;
    std::optional<AuthUser> user;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    // The e-mail of the last login or sign-up attempt.
    std::optional<std::string> lastEmail;

    bool operator==(const AuthState&) const = default;
};
