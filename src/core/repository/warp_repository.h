#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/model/warp_account.h"
#include "core/network/http_client.h"
#include "core/utils/device_information.h"
#include "core/utils/secure_random.h"

class Logger;

// A registration that did not give an account, and why, as far as the user can act on it.
class WarpRegistrationError final : public StateError {
public:
    enum class Reason {
        unreachable,  // no connection, or no reply in time
        refused,      // a reply with another status than 200
        unreadable,   // a reply that is no account
    };
    WarpRegistrationError(Reason reason, std::optional<int> status);
    std::string_view kindName() const noexcept override { return "WarpRegistrationError"; }
    Reason reason() const noexcept { return m_reason; }
    // The HTTP status of a refusal.
    std::optional<int> status() const noexcept { return m_status; }

private:
    Reason m_reason;
    std::optional<int> m_status;
};

// Registers this installation as a new device of the WARP service: one POST of the device's
// WireGuard public key with fresh random identifiers. A new repository is made for each
// registration. A failure is logged at FINE on the logger "WarpRepository" (never with the key or
// a body) and reaches the caller as a WarpRegistrationError.
class WarpRepository final {
public:
    struct Options {
        // Scheme, host and port of the registration service ("https://host"; a loopback server in
        // tests).
        std::string baseUrl;
        std::shared_ptr<DeviceInformation> device;
        // The platform's locale name ("en_US"); empty: the system's.
        std::string locale;
        // The whole exchange, from the start until the reply has arrived.
        std::chrono::milliseconds timeout{std::chrono::seconds(30)};
        RandomBytes random = secureRandomBytes;
        const Clock* clock = &Clock::system();
    };

    static constexpr std::string_view registrationPath = "/v0a2158/reg";
    // The beginning of every registration token of the cloud-messaging service.
    static constexpr std::string_view messagingTokenPrefix = "APA91b";
    static constexpr std::size_t installIdLength = 22;
    static constexpr std::size_t messagingTokenTailLength = 134;

    // `key`: the base64 X25519 public key to register.
    WarpRepository(std::string key, Options options);
    Q_DISABLE_COPY_MOVE(WarpRepository)

    // The registered account of a 200 reply; WarpRegistrationError on any failure.
    QCoro::Task<Warp::WarpAccount> generate();

    // `length` characters drawn uniformly from a-z, A-Z, 0-9, "-" and "_".
    static std::string randomText(std::size_t length, const RandomBytes& random);

private:
    QCoro::Task<Warp::WarpAccount> registerDevice();

    std::string m_key;
    Options m_options;
    HttpClient m_client;
    const Logger& m_logger;
};
