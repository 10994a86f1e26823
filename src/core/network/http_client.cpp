/*
 * Turns a client call into one or more single exchanges and follows redirects between them. The
 * public calls gather their arguments and return the task of one coroutine, send(), which checks
 * the URL, then loops: choose a proxy, run an exchange, judge the reply, and either return it,
 * throw an HttpError or go on to the next URL. The method, URL, body and headers live in that
 * coroutine and are rewritten between hops, while the deadline and the credential flag are fixed
 * before the first. The client and its running requests share one driver.
 */
#include "core/network/http_client.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <QDeadlineTimer>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

#include "base/errors/errors.h"
#include "core/network/curl_driver.h"
#include "core/network/http_exchange.h"

namespace {

// Qt's own bound on the redirects of one request.
constexpr int maxRedirects = 50;

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

// Guards just the first URL; send() tests redirect targets itself. The texts leave the URL out,
// since error texts must not carry it.
void requireWebUrl(const QUrl& url) {
    if (!url.isValid()) {
        throw HttpError(HttpError::Kind::Other, "the URL is not valid");
    }
    if (!isWebUrl(url)) {
        throw HttpError(HttpError::Kind::Other, "only http and https URLs are requested");
    }
    if (url.host().isEmpty()) {
        throw HttpError(HttpError::Kind::Other, "the URL has no host");
    }
}

// A body counts as a credential: logins, sign-ups and token refreshes carry their password or
// token there, and a 307 or 308 would send it again, unchanged, to wherever the reply points.
bool carriesCredentials(const QUrl& url, const HttpRequestOptions::Headers& headers,
                        const QByteArray& body) {
    return !body.isEmpty() || !url.userInfo().isEmpty() ||
           std::ranges::any_of(headers, [](const auto& header) {
               const QByteArray name = header.first.toLower();
               return name == "authorization" || name == "proxy-authorization" || name == "cookie";
           });
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().toLower() == b.scheme().toLower() && a.host() == b.host() &&
           a.port(a.scheme() == QStringLiteral("https") ? 443 : 80) ==
               b.port(b.scheme() == QStringLiteral("https") ? 443 : 80);
}

// The proxy in libcurl's form; empty for a direct connection.
std::string curlProxy(const QNetworkProxy& proxy) {
    QString scheme;
    switch (proxy.type()) {
        case QNetworkProxy::Socks5Proxy:
            // Host names are resolved by the proxy.
            scheme = QStringLiteral("socks5h");
            break;
        case QNetworkProxy::HttpProxy:
            scheme = QStringLiteral("http");
            break;
        default:
            // Empty is a real instruction here: the exchange passes it to libcurl, which then
            // connects directly even if the environment names a proxy.
            return {};
    }
    // Built through QUrl so that reserved characters in the user name or password, such as '@',
    // are percent-encoded and cannot be read as the end of the user info.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(proxy.hostName());
    url.setPort(proxy.port());
    url.setUserName(proxy.user());
    url.setPassword(proxy.password());
    return url.toEncoded().toStdString();
}

std::string proxyFor(const QUrl& url, const std::optional<QNetworkProxy>& own) {
    // A proxy given to the client wins even when it is NoProxy, which gives a direct connection
    // without asking the application's setting.
    if (own) {
        return curlProxy(*own);
    }
    // Asked again for each hop, as the answer can depend on the URL. The first entry is used, with
    // no fallback to later ones.
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? std::string() : curlProxy(proxies.front());
}

HttpResponse accepted(const HttpExchange::Reply& reply, const QByteArray& method,
                      const HttpRequestOptions& options) {
    // The exchange itself refuses only unaccepted statuses of 400 and above, so lower ones are
    // judged here: with a range of 200 to 299, a 304 becomes BadResponse.
    const int status = reply.response.status;
    if (status < options.firstAcceptedStatus || status > options.lastAcceptedStatus) {
        throw HttpError(HttpError::Kind::BadResponse,
                        method.toStdString() + " reply with status " + std::to_string(status),
                        status);
    }
    return reply.response;
}

// Parameters are taken by value because the coroutine outlives the call; its copy of the driver
// pointer keeps the driver alive after the client is gone.
QCoro::Task<HttpResponse> send(std::shared_ptr<CurlDriver> driver,
                               std::optional<QNetworkProxy> proxy, QByteArray method, QUrl url,
                               QByteArray body, HttpRequestOptions options) {
    requireWebUrl(url);
    // Decided once from the original request, so it stays true after a redirect has dropped the
    // body.
    const bool credentialed = carriesCredentials(url, options.headers, body);
    // One time budget covers the whole chain: with 30 s in total and 12 s spent on the first hop,
    // the second gets 18 s.
    const QDeadlineTimer deadline(options.totalTimeout);
    for (int redirects = 0;; ++redirects) {
        HttpExchange::Request request;
        request.method = method;
        request.url = url;
        request.body = body;
        request.headers = options.headers;
        request.proxy = proxyFor(url, proxy);
        const std::chrono::milliseconds timeLeft(deadline.remainingTime());
        const HttpExchange::Reply reply =
            co_await HttpExchange::exchange(driver, request, options, timeLeft);
        if (!reply.location) {
            co_return accepted(reply, method, options);
        }
        const QUrl next = url.resolved(*reply.location);
        if (!isWebUrl(next) || next.host().isEmpty()) {
            throw HttpError(HttpError::Kind::Other,
                            method.toStdString() + " redirect to a URL that is not http or https");
        }
        // Tested before the credential rule, so a downgrade is an error for a credentialed request
        // too, not a returned reply.
        if (url.scheme().toLower() == QStringLiteral("https") &&
            next.scheme().toLower() == QStringLiteral("http")) {
            throw HttpError(HttpError::Kind::Other,
                            method.toStdString() + " redirect from https to http refused");
        }
        // The headers and the body would go, credential included, to any host the server names.
        if (credentialed && !sameOrigin(url, next)) {
            // The redirect reply itself is the outcome: the caller receives it if its range
            // accepts the 3xx status, and BadResponse otherwise.
            co_return accepted(reply, method, options);
        }
        // The count is of redirects already followed, so the 50th is still followed and the reply
        // to it, the 51st exchange, fails if it redirects again.
        if (redirects == maxRedirects) {
            throw HttpError(HttpError::Kind::Other, method.toStdString() +
                                                        " request redirected more than " +
                                                        std::to_string(maxRedirects) + " times");
        }
        const int status = reply.response.status;
        // Other cases, such as 307, 308 or a PUT answered with 302, repeat the method and body
        // unchanged.
        if ((status == 303 && method != "HEAD") ||
            ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            // Must be null, not merely empty: the exchange picks a plain GET by isNull(). The
            // content type goes too, as it described the dropped body.
            body = QByteArray();
            std::erase_if(options.headers, [](const auto& header) {
                return header.first.toLower() == "content-type";
            });
        }
        url = next;
    }
}

}  // namespace

HttpClient::HttpClient(std::optional<QNetworkProxy> proxy)
    : m_driver(std::make_shared<CurlDriver>()), m_proxy(std::move(proxy)) {}

HttpClient::~HttpClient() = default;

QNetworkProxy HttpClient::localSocks5Proxy(quint16 port) {
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), port);
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpRequestOptions options) const {
    return send(m_driver, m_proxy, "GET", std::move(url), QByteArray(), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray body, QByteArray contentType,
                                           HttpRequestOptions options) const {
    return sendBody("POST", std::move(url), std::move(body), std::move(contentType),
                    std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::put(QUrl url, QByteArray body, QByteArray contentType,
                                          HttpRequestOptions options) const {
    return sendBody("PUT", std::move(url), std::move(body), std::move(contentType),
                    std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::sendBody(QByteArray method, QUrl url, QByteArray body,
                                               QByteArray contentType,
                                               HttpRequestOptions options) const {
    // Without a type no header is added here, and libcurl labels the posted data with its own
    // default.
    if (!contentType.isEmpty()) {
        options.headers.emplace_back("Content-Type", std::move(contentType));
    }
    // A null body would make the exchange send a GET whatever the method says, so it is replaced
    // by an empty non-null one, sent with length 0.
    return send(m_driver, m_proxy, std::move(method), std::move(url),
                body.isNull() ? QByteArray("") : std::move(body), std::move(options));
}
