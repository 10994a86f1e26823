#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QNetworkProxy>
#include <QUrl>
#include <QtGlobal>

#include "core/network/http_request_options.h"
#include "core/network/http_response.h"

class CurlDriver;

// Requests over libcurl, each with its own options (HttpRequestOptions), run on this thread's
// event loop without blocking it (CurlDriver). A request either gives a reply whose status it
// accepts, with the whole body, or fails with an HttpError whose kind tells what went wrong:
// ConnectionTimeout, ReceiveTimeout, ConnectionError (refused, reset, closed, unreachable, unknown
// host, TLS or proxy failure; a certificate that TLS refused names its host, untrustedHost()),
// BadResponse (with the status), Cancelled (its owner went), TooLarge (a reply over the cap), or
// Other (a URL that is not http or https, a reply libcurl cannot read, a redirect it may not
// follow). Error texts never carry the URL, which can be a subscription address or hold a token.
//
// What a reply holds in memory is bounded by its cap, whatever the server sends and however it
// frames it: the body, and every byte of the reply as it arrives (its status line, head, chunk
// framing and trailers; HttpExchange, HTTP/1.1 only). A request that ends early for any reason
// closes its connection at once, and what it held is freed.
//
// Only http and https URLs are requested, TLS verified against the system's certificate
// authorities. Redirects are followed up to 50 times, never from https to http; the body of a
// 303, and of a POST's 301 or 302, is dropped and the method becomes GET.
//
// A request keeps what it needs alive by itself, so it may outlive the client that started it.
class HttpClient final {
public:
    // Without a proxy the application's proxy setting applies.
    explicit HttpClient(std::optional<QNetworkProxy> proxy = std::nullopt);
    ~HttpClient();
    Q_DISABLE_COPY_MOVE(HttpClient)

    // A SOCKS5 proxy on 127.0.0.1 at the port, without authentication; host names are resolved
    // by the proxy, and TLS runs end to end with the target.
    static QNetworkProxy localSocks5Proxy(quint16 port);

    QCoro::Task<HttpResponse> get(QUrl url, HttpRequestOptions options = {}) const;
    QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, QByteArray contentType,
                                   HttpRequestOptions options = {}) const;
    QCoro::Task<HttpResponse> put(QUrl url, QByteArray body, QByteArray contentType,
                                  HttpRequestOptions options = {}) const;

private:
    QCoro::Task<HttpResponse> sendBody(QByteArray method, QUrl url, QByteArray body,
                                       QByteArray contentType, HttpRequestOptions options) const;

    std::shared_ptr<CurlDriver> m_driver;
    std::optional<QNetworkProxy> m_proxy;
};
