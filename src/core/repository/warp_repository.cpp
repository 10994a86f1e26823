/*
 * Obtains a WARP account over HTTP and sorts what goes wrong into three reasons. generate() awaits
 * registerDevice(), which gathers random identifiers, the time, the device model and the locale,
 * posts them as one JSON object and reads the account out of the reply. registerDevice() lets its
 * exceptions pass; generate() logs them and throws a WarpRegistrationError in their place.
 */
#include "core/repository/warp_repository.h"

#include <array>
#include <vector>

#include <QLocale>
#include <QUrl>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "base/logging/logger.h"
#include "core/model/date_time.h"
#include "core/utils/utils.h"

namespace {

constexpr std::string_view alphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
// randomText() masks each byte to an index from 0 to 63: a shorter alphabet would be read past its
// end, and the tail of a longer one would never be drawn.
static_assert(alphabet.size() == 64);

// The "model" of the registration; without a device description the empty text.
QCoro::Task<std::string> deviceModel(std::shared_ptr<DeviceInformation> device) {
    if (!device) {
        co_return std::string();
    }
    // The pointer was taken by value, so the coroutine frame keeps the device alive while this is
    // suspended.
    QCoro::Task<std::string> describing = Utils::getDeviceInfo(*device);
    std::string model = co_await std::move(describing);
    co_return model;
}

}  // namespace

WarpRepository::WarpRepository(std::string key, Options options)
    : m_key(std::move(key)),
      m_options(std::move(options)),
      m_logger(Logger::get("WarpRepository")) {}

// The text depends on the reason alone; the status is kept apart for status().
WarpRegistrationError::WarpRegistrationError(Reason reason, std::optional<int> status)
    : StateError(reason == Reason::unreachable ? "the WARP registration service was not reached"
                 : reason == Reason::refused   ? "the WARP registration service refused"
                                               : "the WARP registration reply is no account"),
      m_reason(reason),
      m_status(status) {}

std::string WarpRepository::randomText(std::size_t length, const RandomBytes& random) {
    std::vector<unsigned char> bytes(length);
    random(bytes);
    std::string text;
    text.reserve(length);
    // 64 characters: the low six bits of a uniform byte are uniform.
    for (const unsigned char byte : bytes) {
        // For example 0xC1 masks to 1 and gives "b", as do 0x01, 0x41 and 0x81: four byte values
        // for each character.
        text += alphabet[byte & 0x3F];
    }
    return text;
}

QCoro::Task<Warp::WarpAccount> WarpRepository::generate() {
    using Reason = WarpRegistrationError::Reason;
    // Filled by whichever handler runs. Success leaves through co_return, so the throw at the end
    // is reached only with a value in it.
    std::optional<WarpRegistrationError> failure;
    try {
        QCoro::Task<Warp::WarpAccount> registering = registerDevice();
        Warp::WarpAccount account = co_await std::move(registering);
        co_return account;
    } catch (const HttpError& error) {
        if (error.kind() == HttpError::Kind::BadResponse && error.status()) {
            m_logger.fine("HTTP " + std::to_string(*error.status()) + ": " + error.what());
            failure.emplace(Reason::refused, error.status());
        } else {
            m_logger.fine("WARP registration failed", error);
            const bool unreachable = error.kind() == HttpError::Kind::ConnectionTimeout ||
                                     error.kind() == HttpError::Kind::ReceiveTimeout ||
                                     error.kind() == HttpError::Kind::ConnectionError;
            // Only a refusal carries a status; the other two reasons leave it empty.
            failure.emplace(unreachable ? Reason::unreachable : Reason::unreadable, std::nullopt);
        }
    } catch (const std::exception& error) {
        // Errors outside HTTP end here, such as a reply that is not a JSON object.
        m_logger.fine("WARP registration failed", error);
        failure.emplace(Reason::unreadable, std::nullopt);
    }
    throw *failure;
}

QCoro::Task<Warp::WarpAccount> WarpRepository::registerDevice() {
    const std::string installId = randomText(installIdLength, m_options.random);
    const std::string tokenTail = randomText(messagingTokenTailLength, m_options.random);
    const std::string tos = DateTime::fromClock(m_options.clock->now()).toUtcIsoString();
    QCoro::Task<std::string> describing = deviceModel(m_options.device);
    const std::string model = co_await std::move(describing);
    const std::string locale =
        m_options.locale.empty() ? QLocale::system().name().toStdString() : m_options.locale;

    Json body = Json::object();
    body["key"] = m_key;
    body["install_id"] = installId;
    // The token repeats the install id: 22 characters, a colon, the 6 of the prefix and 134 random
    // ones, 163 in all.
    body["fcm_token"] = installId + ":" + std::string(messagingTokenPrefix) + tokenTail;
    body["tos"] = tos;
    body["model"] = model;
    body["serial_number"] = installId;
    body["locale"] = locale;

    HttpRequestOptions request;
    request.connectTimeout = m_options.timeout;
    request.receiveTimeout = m_options.timeout;
    request.totalTimeout = m_options.timeout;
    // The accepted range is 200 alone, so another success status such as 201 does not count as a
    // registration.
    request.firstAcceptedStatus = 200;
    request.lastAcceptedStatus = 200;
    request.headers = {{"accept", "application/json"},
                       {"CF-Client-Version", "a-6.10-2158"},
                       {"User-Agent", "okhttp/3.12.1"}};
    // Plain concatenation: the path brings its own leading slash, so the base URL must not end in
    // one.
    const QUrl url(QString::fromStdString(m_options.baseUrl) +
                   QString::fromLatin1(registrationPath.data(),
                                       static_cast<qsizetype>(registrationPath.size())));
    QCoro::Task<HttpResponse> posting =
        m_client.post(url, QByteArray::fromStdString(body.dump()),
                      QByteArrayLiteral("application/json; charset=UTF-8"), request);
    const HttpResponse response = co_await std::move(posting);
    const Json reply = StrictJson::parseObject(response.strictText());
    co_return Warp::WarpAccount::fromJson(reply);
}
