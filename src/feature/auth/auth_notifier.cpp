/*
 * Runs the account's requests and turns each outcome into a replacement of one AuthState, while
 * the preference store keeps a copy of a signed-in session for the next start. An operation notes
 * the generation, shows the loading state, waits for the repository, and touches state or storage
 * only if the generation still matches. Success goes through storeSession and then replace; a
 * form's failure goes through attempt to fail, which words the error. The background refresh has
 * its own path, because its failures are logged and not shown on a form.
 */
#include "feature/auth/auth_notifier.h"

#include <exception>
#include <optional>
#include <utility>

#include <QTimer>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "feature/auth/auth_replies.h"
#include "feature/auth/auth_request_error.h"

namespace {

const Logger& authLog() {
    return Logger::get("AuthNotifier");
}

bool isPresent(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Only the service's refusal of the token ends a stored session; a time-out or a lost connection
// must not sign the user out.
bool rejectsTheSession(const std::exception_ptr& failure) {
    // An exception_ptr can only be inspected by rethrowing it. A reply with status 401 gives true;
    // status 503, a request error without a status, and an unreadable reply give false.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthRequestError& error) {
        return error.kind() == HttpError::Kind::BadResponse && error.status() &&
               *error.status() >= 400 && *error.status() <= 499;
    } catch (...) {
        return false;
    }
}

}  // namespace

AuthNotifier::AuthNotifier(std::shared_ptr<const AuthRepository> repository,
                           std::shared_ptr<SharedPreferencesRepository> preferences,
                           AuthState initial)
    : StateNotifier<AuthState>(std::move(initial)),
      m_repository(std::move(repository)),
      m_preferences(std::move(preferences)) {}

void AuthNotifier::restoreSessionSoon() {
    // The timer holds a weak pointer, so a notifier dropped before the next turn is not kept alive
    // for it. A shared_ptr must already own the object when this is called; from the constructor
    // the weak pointer would be empty and nothing would be restored.
    QTimer::singleShot(0, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            spawnGuarded(self->restoreSession());
        }
    });
}

// Shows the stored session as authenticated at once and only then asks the service for new tokens,
// so a start without a connection still shows the account. Without a stored e-mail or a non-empty
// refresh token the state stays as it is and no request is made.
QCoro::Task<void> AuthNotifier::restoreSession() {
    // Keeps the notifier alive while the coroutine is suspended; its members are used again after
    // the wait.
    const auto self = shared_from_this();
    // Noted but not raised: a restore must give way to a login, sign-up or logout, never displace
    // one. If it starts at 0 and a login raises the number to 1, the refresh reply finds 0 != 1
    // and is dropped.
    const std::uint64_t generation = m_generation;
    std::optional<std::string> refreshToken;
    try {
        refreshToken = m_preferences->getAuthRefreshToken();
        const std::optional<std::string> email = m_preferences->getAuthEmail();
        if (!isPresent(refreshToken) || !email) {
            co_return;
        }
        AuthState next = state();
        next.status = AuthStatus::authenticated;
        next.error.reset();
        next.user = AuthUser{.email = *email,
                             .username = m_preferences->getAuthUsername(),
                             .country = m_preferences->getAuthCountry(),
                             .avatarUrl = m_preferences->getAuthAvatarUrl()};
        next.accessToken = m_preferences->getAuthAccessToken();
        next.refreshToken = refreshToken;
        replace(std::move(next));
    } catch (const std::exception& error) {
        authLog().log(LogLevel::Warning, "Restoring the session failed: ", error);
        co_return;
    }
    QCoro::Task<void> refresh = refreshSession(*refreshToken, generation);
    co_await std::move(refresh);
}

QCoro::Task<void> AuthNotifier::refreshSession(std::string refreshToken, std::uint64_t generation) {
    const auto self = shared_from_this();
    std::optional<AuthResponse> response;
    std::exception_ptr failure;
    try {
        QCoro::Task<AuthResponse> request = m_repository->refreshSession(std::move(refreshToken));
        response = co_await std::move(request);
        // Turned into a failure so that a useless reply cannot overwrite the stored tokens. A
        // FormatError is no refusal by the service, so the old session is kept.
        if (!isPresent(response->accessToken)) {
            throw FormatError("the refresh reply has no access token");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the failure is looked at: a late refusal of the old token would otherwise erase
    // the session that a newer login has just stored.
    if (generation != m_generation) {
        co_return;
    }
    if (failure) {
        if (rejectsTheSession(failure)) {
            authLog().info("The service refused the stored session; signed out");
            m_preferences->clearAuthSession();
            replace(AuthState{});
        } else {
            authLog().warning("Refreshing the session failed, kept for the next start: " +
                              describeError(failure));
        }
        co_return;
    }
    storeSession(response->user, response->accessToken, response->refreshToken);
    replace(signedIn(*response));
}

// Success and failure are both held back until the generation has been compared, so an outdated
// request neither returns its result nor shows its error. In that case the loading flag is left
// alone, as it belongs to the newer operation or was reset by logout. Callers just stop when they
// get no value.
template <class T>
QCoro::Task<std::optional<T>> AuthNotifier::attempt(Operation operation, QCoro::Task<T> request,
                                                    std::uint64_t generation) {
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != m_generation) {
        co_return std::nullopt;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            fail(operation, error);
        }
        co_return std::nullopt;
    }
    co_return result;
}

void AuthNotifier::startLoading(std::optional<std::string> lastEmail) {
    AuthState loading = state();
    loading.isLoading = true;
    loading.error.reset();
    // A profile update passes none, which keeps the address of the last login or sign-up attempt.
    if (lastEmail) {
        loading.lastEmail = std::move(lastEmail);
    }
    replace(std::move(loading));
}

AuthState AuthNotifier::signedIn(const AuthResponse& response) const {
    // Starts from a copy of the current state, so lastEmail survives signing in.
    AuthState next = state();
    next.isLoading = false;
    next.error.reset();
    next.status = AuthStatus::authenticated;
    next.user = response.user;
    next.accessToken = response.accessToken;
    next.refreshToken = response.refreshToken;
    return next;
}

QCoro::Task<void> AuthNotifier::login(std::string email, std::string password) {
    const auto self = shared_from_this();
    // From here on the results of a running refresh, login, sign-up or profile update count as
    // outdated.
    const std::uint64_t generation = ++m_generation;
    // The e-mail is copied into the state here; the next statement moves it into the request.
    startLoading(email);
    QCoro::Task<std::optional<AuthResponse>> request = attempt(
        Operation::login, m_repository->login(std::move(email), std::move(password)), generation);
    const std::optional<AuthResponse> response = co_await std::move(request);
    if (!response) {
        co_return;
    }
    // A reply without a token would show a profile that cannot be saved or kept.
    if (!isPresent(response->accessToken)) {
        fail(Operation::login, FormatError("the login reply has no access token"));
        co_return;
    }
    storeSession(response->user, response->accessToken, response->refreshToken);
    replace(signedIn(*response));
}

QCoro::Task<void> AuthNotifier::signUp(std::string country, std::string email,
                                       std::string password) {
    const auto self = shared_from_this();
    const std::uint64_t generation = ++m_generation;
    startLoading(email);
    QCoro::Task<std::optional<AuthResponse>> request =
        attempt(Operation::signUp,
                m_repository->signUp(std::move(country), std::move(email), std::move(password)),
                generation);
    const std::optional<AuthResponse> response = co_await std::move(request);
    if (!response) {
        co_return;
    }
    // A token in the reply means the new account is signed in straight away. Without one nothing
    // is stored, and the state waits for the e-mail to be confirmed.
    if (isPresent(response->accessToken)) {
        storeSession(response->user, response->accessToken, response->refreshToken);
        replace(signedIn(*response));
        co_return;
    }
    AuthState next = state();
    next.isLoading = false;
    next.error.reset();
    next.user = response->user;
    next.status = AuthStatus::needsEmailConfirmation;
    replace(std::move(next));
}

// Needs an access token; without one the error is set at once and no request is sent. The
// generation is passed on without being raised, since the update belongs to the running session: a
// later login or logout drops its result, while a refresh under way stays valid.
QCoro::Task<void> AuthNotifier::updateProfile(std::string country, std::string username) {
    const auto self = shared_from_this();
    if (!isPresent(state().accessToken)) {
        AuthState next = state();
        next.error =
            AuthError{.operation = Operation::updateProfile, .kind = AuthError::Kind::missingToken};
        replace(std::move(next));
        co_return;
    }
    startLoading(std::nullopt);
    QCoro::Task<std::optional<AuthUser>> request = attempt(
        Operation::updateProfile,
        m_repository->updateUser(*state().accessToken, std::move(country), std::move(username)),
        m_generation);
    const std::optional<AuthUser> user = co_await std::move(request);
    if (!user) {
        co_return;
    }
    // The tokens are read from the state again after the wait, because a refresh of the same
    // generation may have replaced them in the meantime.
    storeSession(*user, state().accessToken, state().refreshToken);
    AuthState next = state();
    next.isLoading = false;
    next.error.reset();
    next.user = *user;
    replace(std::move(next));
}

void AuthNotifier::confirmEmailDone() {
    // The fields not named here take their defaults, which ends any loading and clears the error.
    replace(AuthState{.status = AuthStatus::unauthenticated,
                      .user = state().user,
                      .accessToken = state().accessToken,
                      .refreshToken = state().refreshToken,
                      .lastEmail = state().lastEmail});
}

void AuthNotifier::logout() {
    // Raised first, so that a reply still on its way cannot sign the user in again or write its
    // tokens back to the store.
    ++m_generation;
    if (m_preferences && !m_preferences->clearAuthSession()) {
        authLog().warning("Removing the stored session failed");
    }
    replace(AuthState{});
}

void AuthNotifier::storeSession(const AuthUser& user, const std::optional<std::string>& accessToken,
                                const std::optional<std::string>& refreshToken) {
    m_preferences->setAuthSession({.email = user.email,
                                   .accessToken = accessToken,
                                   .refreshToken = refreshToken,
                                   .username = user.username,
                                   .country = user.country,
                                   .avatarUrl = user.avatarUrl});
}

// Chooses what the form shows. A request error starts as requestFailed and becomes serviceMessage
// only when its reply body holds usable words, as with {"msg":"Wrong password"}. Any other
// exception, such as a reply that could not be parsed, gets the kind of its operation.
void AuthNotifier::fail(Operation operation, const std::exception& error) {
    const char* logPrefix = operation == Operation::login    ? "Login failed: "
                            : operation == Operation::signUp ? "Sign up failed: "
                                                             : "Update profile failed: ";
    AuthError shown{.operation = operation, .kind = AuthError::Kind::requestFailed};
    if (const auto* request = dynamic_cast<const AuthRequestError*>(&error)) {
        authLog().log(LogLevel::Warning, std::string(logPrefix) + request->what(), error);
        if (request->replyBody()) {
            if (auto words = AuthReplies::requestErrorText(request->replyBody()->toStdString())) {
                shown.kind = AuthError::Kind::serviceMessage;
                shown.serviceMessage = std::move(*words);
            }
        }
    } else {
        authLog().log(LogLevel::Warning, std::string(logPrefix) + describeError(error), error);
        shown.kind = operation == Operation::login    ? AuthError::Kind::loginFailed
                     : operation == Operation::signUp ? AuthError::Kind::signUpFailed
                                                      : AuthError::Kind::updateFailed;
    }
    // Only the loading flag and the error change, so a failed profile update leaves the user
    // signed in.
    AuthState next = state();
    next.isLoading = false;
    next.error = std::move(shown);
    replace(std::move(next));
}
