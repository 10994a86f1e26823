#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QUrl>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/network/http_client.h"
#include "feature/auth/auth_user.h"

// The REST client of the maker's account service. Every path lies under the base address
// (`apiBaseUrl` + "/auth"): "/token" goes to ".../auth/token". Each request fails with an
// AuthRequestError, which keeps the body of a reply with a status outside 200-299.
//
// The service receives passwords and tokens, so a base address that is not https is refused,
// except on the loopback interface (development builds and tests): every request then fails
// without being sent.
class AuthRepository final {
public:
    explicit AuthRepository(std::string baseUrl);
    Q_DISABLE_COPY_MOVE(AuthRepository)

    QCoro::Task<AuthResponse> login(std::string email, std::string password) const;
    QCoro::Task<AuthResponse> refreshSession(std::string refreshToken) const;
    QCoro::Task<AuthResponse> signUp(std::string country, std::string email,
                                     std::string password) const;
    QCoro::Task<AuthUser> updateUser(std::string accessToken, std::string country,
                                     std::string username) const;

    const std::string& baseUrl() const { return m_baseUrl; }

private:
    QCoro::Task<QByteArray> send(QByteArray method, QString path, QString query, QByteArray body,
                                 std::optional<QByteArray> authorization) const;

    std::string m_baseUrl;
    bool m_baseAllowed;
    HttpClient m_client;
};

inline const Provider<AuthRepository> authRepositoryProvider{
    "authRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<AuthRepository>(container.read(configProvider)->apiBaseUrl +
                                                "/auth");
    }};
