/*
 * Sends the account requests as JSON and hands the replies to AuthReplies. Each public method
 * builds its body, passes it to send and parses what comes back. In send, a refused base address,
 * a failed transfer and a status outside 200-299 all become an AuthRequestError. Parsing happens
 * after send, so an unreadable reply surfaces as the parser's own exception, and AuthNotifier can
 * tell the two apart.
 */
#include "feature/auth/auth_repository.h"

#include <chrono>
#include <utility>

#include <QUrlQuery>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "core/network/secure_url.h"
#include "feature/auth/auth_replies.h"
#include "feature/auth/auth_request_error.h"

namespace {

using namespace std::chrono_literals;

// The paths given to send begin with a slash, so a base ending in "/auth/" would otherwise give
// "/auth//token". Only one slash is removed.
std::string withoutTrailingSlash(std::string url) {
    if (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

QByteArray jsonBody(const Json& body) {
    return QByteArray::fromStdString(body.dump());
}

}  // namespace

// The address check reads m_baseUrl, so that member must stay declared before m_baseAllowed:
// members are initialized in the order of declaration.
AuthRepository::AuthRepository(std::string baseUrl)
    : m_baseUrl(withoutTrailingSlash(std::move(baseUrl))),
      m_baseAllowed(isHttpsOrLoopback(QUrl(QString::fromStdString(m_baseUrl)))) {}

QCoro::Task<QByteArray> AuthRepository::send(QByteArray method, QString path, QString query,
                                             QByteArray body,
                                             std::optional<QByteArray> authorization) const {
    // Thrown inside the coroutine, so the caller meets it when awaiting the task, like any other
    // failed request.
    if (!m_baseAllowed) {
        throw AuthRequestError(
            HttpError(HttpError::Kind::Other, "the account service address is not https"),
            std::nullopt);
    }
    // Appended as text: resolving "/token" against the base would drop its "/auth" folder.
    QUrl url(QString::fromStdString(m_baseUrl) + path);
    if (!query.isEmpty()) {
        url.setQuery(query);
    }
    HttpRequestOptions options;
    options.connectTimeout = 20s;
    options.receiveTimeout = 30s;
    // Every status comes back, so that the body of a refusal reaches the form.
    options.firstAcceptedStatus = 100;
    options.lastAcceptedStatus = 599;
    if (authorization) {
        options.headers.emplace_back("Authorization", *authorization);
    }
    HttpResponse response;
    try {
        // Any method other than exactly "PUT" is sent as a POST.
        QCoro::Task<HttpResponse> request =
            method == "PUT" ? m_client.put(url, std::move(body), "application/json", options)
                            : m_client.post(url, std::move(body), "application/json", options);
        response = co_await std::move(request);
    } catch (const HttpError& error) {
        // No reply arrived that could be kept, so the error carries no body.
        throw AuthRequestError(error, std::nullopt);
    }
    // The client accepts 100 to 599, so success is decided here: 204 passes, while 302 and 422
    // throw with their body attached.
    if (response.status < 200 || response.status > 299) {
        throw AuthRequestError(HttpError(HttpError::Kind::BadResponse,
                                         method.toStdString() + " reply with status " +
                                             std::to_string(response.status),
                                         response.status),
                               response.body);
    }
    co_return response.body;
}

QCoro::Task<AuthResponse> AuthRepository::login(std::string email, std::string password) const {
    // Login and refresh share the path "/token"; the grant_type in the query tells the service
    // which of the two is meant.
    const Json body{{"email", std::move(email)}, {"password", std::move(password)}};
    QCoro::Task<QByteArray> request =
        send("POST", QStringLiteral("/token"), QStringLiteral("grant_type=password"),
             jsonBody(body), std::nullopt);
    const QByteArray reply = co_await std::move(request);
    co_return AuthReplies::parseAuthResponse(reply.toStdString());
}

// Takes the refresh token in the body and sends no Authorization header, so it works when the
// access token is no longer accepted.
QCoro::Task<AuthResponse> AuthRepository::refreshSession(std::string refreshToken) const {
    const Json body{{"refresh_token", std::move(refreshToken)}};
    QCoro::Task<QByteArray> request =
        send("POST", QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"),
             jsonBody(body), std::nullopt);
    const QByteArray reply = co_await std::move(request);
    co_return AuthReplies::parseAuthResponse(reply.toStdString());
}

QCoro::Task<AuthResponse> AuthRepository::signUp(std::string country, std::string email,
                                                 std::string password) const {
    // The country goes into the nested "data" object, beside the credentials and not among them;
    // parseUser falls back to the same key when reading a user.
    const Json body{{"email", std::move(email)},
                    {"password", std::move(password)},
                    {"data", Json{{"country", std::move(country)}}}};
    QCoro::Task<QByteArray> request =
        send("POST", QStringLiteral("/signup"), QString(), jsonBody(body), std::nullopt);
    const QByteArray reply = co_await std::move(request);
    co_return AuthReplies::parseAuthResponse(reply.toStdString());
}

QCoro::Task<AuthUser> AuthRepository::updateUser(std::string accessToken, std::string country,
                                                 std::string username) const {
    // Both profile fields are sent each time, even if only one of them was changed.
    const Json body{
        {"data", Json{{"username", std::move(username)}, {"country", std::move(country)}}}};
    // The one request that acts for a signed-in user, and so the one that passes an authorization
    // value.
    QCoro::Task<QByteArray> request =
        send("PUT", QStringLiteral("/user"), QString(), jsonBody(body),
             QByteArray("Bearer ") + QByteArray::fromStdString(accessToken));
    const QByteArray reply = co_await std::move(request);
    // Stricter than the other replies: a body that is no JSON object throws here instead of giving
    // an empty user.
    co_return AuthReplies::parseUpdatedUser(reply.toStdString());
}
