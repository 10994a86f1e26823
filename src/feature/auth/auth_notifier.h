#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/state_notifier.h"
#include "core/repository/shared_preferences_providers.h"
#include "feature/auth/auth_repository.h"
#include "feature/auth/auth_state.h"

// Holds the account: login, sign-up, the session kept across starts, the profile, logout. No
// operation throws to its caller; a failure ends in the state's error, marked with its form. The
// session lives in the preference store's six account keys (the two tokens as protected secrets).
//
// Every result is checked against the operation that is current when it arrives: a refresh that
// comes back after a logout or a newer login changes nothing.
class AuthNotifier final : public StateNotifier<AuthState>,
                           public std::enable_shared_from_this<AuthNotifier> {
public:
    // A notifier that only holds a state (the deep link's tests) may be given no services.
    AuthNotifier(std::shared_ptr<const AuthRepository> repository,
                 std::shared_ptr<SharedPreferencesRepository> preferences, AuthState initial = {});

    // Restores a stored session on the next turn of the event loop, then refreshes it.
    void restoreSessionSoon();

    QCoro::Task<void> login(std::string email, std::string password);
    QCoro::Task<void> signUp(std::string country, std::string email, std::string password);
    QCoro::Task<void> updateProfile(std::string country, std::string username);
    // The e-mail is confirmed: back to unauthenticated, without an error message.
    void confirmEmailDone();
    void logout();

private:
    using Operation = AuthOperation;

    QCoro::Task<void> restoreSession();
    QCoro::Task<void> refreshSession(std::string refreshToken, std::uint64_t generation);
    void storeSession(const AuthUser& user, const std::optional<std::string>& accessToken,
                      const std::optional<std::string>& refreshToken);
    // The request's result, or none when it failed (the failure is shown) or a newer operation
    // took over meanwhile.
    template <class T>
    QCoro::Task<std::optional<T>> attempt(Operation operation, QCoro::Task<T> request,
                                          std::uint64_t generation);
    void startLoading(std::optional<std::string> lastEmail);
    // The state of a session the service gave.
    AuthState signedIn(const AuthResponse& response) const;
    void fail(Operation operation, const std::exception& error);
    void replace(AuthState next) { setStateAlways(std::move(next)); }

    std::shared_ptr<const AuthRepository> m_repository;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    // Raised by every login, sign-up and logout; a result of an older generation is dropped.
    std::uint64_t m_generation = 0;
};

inline const Provider<AuthNotifier> authNotifierProvider{
    "authNotifierProvider", [](ProviderContainer& container) {
        auto notifier =
            std::make_shared<AuthNotifier>(container.read(authRepositoryProvider),
                                           container.read(sharedPreferencesRepositoryProvider));
        notifier->restoreSessionSoon();
        return notifier;
    }};
