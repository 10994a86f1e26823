#pragma once

#include <optional>
#include <string>

// The signed-in user as the account service describes it.
struct AuthUser {
    std::string email;  // empty when the reply has none
    std::optional<std::string> username;
    std::optional<std::string> country;  // as the service stores it (the forms send alpha-2)
    std::optional<std::string> avatarUrl;

    bool operator==(const AuthUser&) const = default;
};

// What a login, a sign-up or a session refresh gives.
struct AuthResponse {
    AuthUser user;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
};
