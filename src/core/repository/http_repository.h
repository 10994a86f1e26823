#pragma once

#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QtGlobal>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "core/model/ip_info.h"
#include "core/model/update_app.h"
#include "core/network/http_client.h"

class Logger;

// The application's general HTTP service: the device's public address and its location, plain
// text from any http or https URL (directly or through the running core's local SOCKS port), the
// update information, and the push of connection events to the log-collection service.
//
// Each operation sets its own time-outs on its own request (HttpRequestOptions), so one operation's
// short connect time-out never carries over to the next. Messages go to the logger
// "HttpRepository" at FINE and never carry a body, a credential or a URL.
class HttpRepository final {
public:
    struct Options {
        // Scheme, host and port of each service ("https://host" or "http://127.0.0.1:8080").
        std::string publicIpHost;
        std::string ipLocationHost;
        std::string logCollectionHost;
        // Password of the log-collection service's Basic credential (user name "skarnelio").
        std::string pushPassword;
        const Clock* clock = &Clock::system();
    };

    // The user name of the log-collection credential.
    static constexpr std::string_view pushUser = "skarnelio";
    static constexpr std::string_view pushPath = "/loki/api/v1/push";

    explicit HttpRepository(Options options);
    Q_DISABLE_COPY_MOVE(HttpRepository)

    // The public address as the public-IP service sees it: its reply body, without surrounding
    // white space; a body that is no IPv4 or IPv6 address is a FormatError. Errors propagate.
    QCoro::Task<std::string> getMyIP();
    // The location of the address. Another success status than 200, or a failure of the request,
    // gives errorLocation(ip); a 200 reply that is no IpInfo object fails (FormatError or
    // TypeError).
    QCoro::Task<IpInfo> getIpInfo(std::string ip);
    // The body of a GET as text. Every error propagates, so that callers can tell connection
    // time-outs and connection errors from the rest.
    QCoro::Task<std::string> getHttp(std::string url);
    // The update information at the URL. Errors propagate (HttpError, FormatError, TypeError).
    QCoro::Task<UpdateApp> getUpdateJson(std::string url);
    // A GET through the SOCKS5 proxy at 127.0.0.1:port with a client of its own: the body of a
    // 200 reply as strict UTF-8; any other status gives the empty text. Every error is logged and
    // propagates.
    QCoro::Task<std::string> getHttpUsingProxy(std::string url, int port);
    // Pushes one connection event; true when the service took it (200 or 204). The credentials
    // of the event's settings ("username", "password") are not sent. A failed request gives false.
    QCoro::Task<bool> trackEvent(Json event);

    // The answer to a failed location look-up: country name "error", the asked address as ip.
    static IpInfo errorLocation(std::string ip);
    // "Basic " and the base64 of user, ":" and password.
    static QByteArray basicAuthorization(std::string_view user, std::string_view password);

private:
    QUrl serviceUrl(const std::string& host, std::string_view path) const;
    Json pushBody(Json event) const;

    Options m_options;
    QByteArray m_pushAuthorization;
    HttpClient m_client;
    const Logger& m_logger;
};
