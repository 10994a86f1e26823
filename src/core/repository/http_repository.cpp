/*
 * Sends the application's HTTP requests as coroutines and turns the replies into text, IpInfo or
 * UpdateApp. Direct requests share one HttpClient and carry their own time-outs, while the proxied
 * GET makes a separate client. getMyIP(), getHttp() and getUpdateJson() let errors through;
 * getIpInfo() and trackEvent() turn an HttpError into an ordinary result. An event passes through
 * pushBody(), which strips its credentials, and is posted with the authorization header prepared
 * in the constructor.
 */
#include "core/repository/http_repository.h"

#include <chrono>

#include <QUrlQuery>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/logging/logger.h"
#include "base/text/base64.h"
#include "base/text/utf16.h"
#include "core/utils/core_config/ip_address_text.h"

using namespace std::chrono_literals;

namespace {

HttpRequestOptions sharedClientOptions(std::chrono::milliseconds connectTimeout) {
    HttpRequestOptions options;
    options.connectTimeout = connectTimeout;
    options.receiveTimeout = 120s;
    return options;
}

QUrl requestUrl(const std::string& url) {
    // StrictMode makes a malformed URL invalid instead of letting Qt repair it.
    return QUrl(toQString(url), QUrl::StrictMode);
}

// The event's "settings" is the JSON text (or object) of the settings record, which holds the
// local proxy's user name and password.
void removeCredentials(Json& event) {
    const auto settings = event.find("settings");
    if (settings == event.end()) {
        return;
    }
    auto strip = [](Json& object) {
        object.erase("username");
        object.erase("password");
    };
    if (settings->is_object()) {
        strip(*settings);
    } else if (settings->is_string()) {
        // Settings given as text are parsed, stripped and written back as text, so the field keeps
        // its type: the string {"port":1,"username":"u"} becomes the string {"port":1}.
        Json parsed = BoundedJson::tryParse(settings->get<std::string>()).value_or(Json());
        if (parsed.is_object()) {
            strip(parsed);
            *settings = parsed.dump();
        }
    }
}

}  // namespace

HttpRepository::HttpRepository(Options options)
    : m_options(std::move(options)),
      m_pushAuthorization(basicAuthorization(pushUser, m_options.pushPassword)),
      m_logger(Logger::get("HttpRepository")) {
    // m_options is declared before m_pushAuthorization, so the header has already been built from
    // the password here. Nothing later needs the plain text, which is overwritten at its full
    // length before the length drops to zero.
    m_options.pushPassword.assign(m_options.pushPassword.size(), '\0');
    m_options.pushPassword.clear();
}

IpInfo HttpRepository::errorLocation(std::string ip) {
    return IpInfo{.countryName = "error", .countryCode = "", .city = "", .ip = std::move(ip)};
}

QByteArray HttpRepository::basicAuthorization(std::string_view user, std::string_view password) {
    std::string credential;
    credential.reserve(user.size() + 1 + password.size());
    // User a and password b are joined to a:b, which encodes to YTpi.
    credential.append(user).append(":").append(password);
    return "Basic " + QByteArray::fromStdString(Base64::encode(credential));
}

QUrl HttpRepository::serviceUrl(const std::string& host, std::string_view path) const {
    QUrl url = requestUrl(host);
    url.setPath(toQString(path));
    return url;
}

QCoro::Task<std::string> HttpRepository::getMyIP() {
    QCoro::Task<HttpResponse> request =
        m_client.get(serviceUrl(m_options.publicIpHost, "/"), sharedClientOptions(30s));
    const HttpResponse response = co_await request;
    // Only an address goes on to the location service: a captive portal or a proxy in the way
    // answers with a page of its own.
    std::string address = response.text();
    const auto notSpace = address.find_first_not_of(" \t\r\n");
    address.erase(0, notSpace == std::string::npos ? address.size() : notSpace);
    address.erase(address.find_last_not_of(" \t\r\n") + 1);
    if (!isIpAddressText(address)) {
        throw FormatError("the public-IP reply is no IP address");
    }
    co_return address;
}

QCoro::Task<IpInfo> HttpRepository::getIpInfo(std::string ip) {
    QUrl url = serviceUrl(m_options.ipLocationHost, "/");
    QUrlQuery query;
    // The address is percent-encoded beforehand, ::1 becoming %3A%3A1, because QUrlQuery leaves
    // some characters, such as a plus sign, as they are.
    query.addQueryItem(QStringLiteral("ip"),
                       QString::fromLatin1(QUrl::toPercentEncoding(toQString(ip))));
    url.setQuery(query);
    HttpResponse response;
    // Only the request is inside the try. A 200 reply that cannot be parsed therefore reaches the
    // caller as an exception and is not taken for a failed look-up.
    try {
        QCoro::Task<HttpResponse> request =
            m_client.post(url, QByteArray(), QByteArray(), sharedClientOptions(3s));
        response = co_await request;
    } catch (const HttpError& error) {
        m_logger.fine(std::string("ip: ") + error.what(), error);
        co_return errorLocation(std::move(ip));
    }
    if (response.status != 200) {
        m_logger.fine("http.post error: statusCode= " + std::to_string(response.status));
        co_return errorLocation(std::move(ip));
    }
    co_return IpInfo::fromJson(StrictJson::parseObject(response.text()));
}

QCoro::Task<std::string> HttpRepository::getHttp(std::string url) {
    QCoro::Task<HttpResponse> request = m_client.get(requestUrl(url), sharedClientOptions(30s));
    const HttpResponse response = co_await request;
    co_return response.text();
}

QCoro::Task<UpdateApp> HttpRepository::getUpdateJson(std::string url) {
    QCoro::Task<HttpResponse> request = m_client.get(requestUrl(url), sharedClientOptions(30s));
    const HttpResponse response = co_await request;
    co_return UpdateApp::fromJson(StrictJson::parseObject(response.text()));
}

QCoro::Task<std::string> HttpRepository::getHttpUsingProxy(std::string url, int port) {
    try {
        // Checked before the cast to quint16, which would silently turn 65537 into port 1.
        if (port < 1 || port > 65535) {
            throw ArgumentError("the local proxy port is out of range");
        }
        const HttpClient client(HttpClient::localSocks5Proxy(static_cast<quint16>(port)));
        HttpRequestOptions options;
        options.connectTimeout = 30s;
        options.receiveTimeout = 30s;
        // Any answer counts; only a 200 carries a list, any other is an empty one, which the
        // import then reports as holding no links.
        options.firstAcceptedStatus = 100;
        options.lastAcceptedStatus = 599;
        QCoro::Task<HttpResponse> request = client.get(requestUrl(url), options);
        const HttpResponse response = co_await request;
        if (response.status != 200) {
            m_logger.fine("getHttpUsingProxy: statusCode= " + std::to_string(response.status));
            co_return std::string();
        }
        co_return response.strictText();
    } catch (const std::exception& error) {
        m_logger.fine(std::string("Error-getHttpUsingProxy: ") + error.what(), error);
        // Rethrows the same exception object, so callers still see its concrete type.
        throw;
    }
}

Json HttpRepository::pushBody(Json event) const {
    // The event was taken by value, so stripping it leaves the caller's object as it was.
    removeCredentials(event);
    const auto sent = std::chrono::duration_cast<std::chrono::microseconds>(
        m_options.clock->now().time_since_epoch());
    // The clock value is cut to microseconds and scaled, so the last three digits are zeros:
    // 1500000 microseconds give "1500000000". Loki takes the time stamp as a string.
    const std::string nanoseconds = std::to_string(sent.count() * 1000);
    Json stream = {{"job", "skarnelio"}, {"category", "vpn_connection_status"}};
    // Each Loki entry is a pair of time and line, and the event travels as the line, so it is
    // dumped to a string. Json::array is spelled out because nested braces around a pair of
    // strings would build an object instead.
    Json values = Json::array({Json::array({nanoseconds, event.dump()})});
    return {{"streams",
             Json::array({Json{{"stream", std::move(stream)}, {"values", std::move(values)}}})}};
}

QCoro::Task<bool> HttpRepository::trackEvent(Json event) {
    const QByteArray body = QByteArray::fromStdString(pushBody(std::move(event)).dump());
    HttpRequestOptions options = sharedClientOptions(30s);
    // The header is added to this call's own options, so requests to the other services do not
    // carry the credential.
    options.headers.emplace_back("Authorization", m_pushAuthorization);
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> request = m_client.post(
            serviceUrl(m_options.logCollectionHost, pushPath), body, "application/json", options);
        response = co_await request;
    } catch (const HttpError& error) {
        m_logger.fine(std::string("trackEvent error: ") + error.what(), error);
        co_return false;
    }
    if (response.status == 200 || response.status == 204) {
        co_return true;
    }
    // The reply body is not logged: log lines go into crash reports.
    m_logger.fine("trackEvent error: statusCode= " + std::to_string(response.status));
    co_return false;
}
