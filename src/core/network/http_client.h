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

class QNetworkAccessManager;

// Requests over Qt's network access, each with its own options (HttpRequestOptions). A request
// either gives a reply whose status it accepts, with the whole body, or fails with an HttpError
// whose kind tells what went wrong: ConnectionTimeout, ReceiveTimeout, ConnectionError (refused,
// reset, closed, unreachable, unknown host, TLS or proxy failure), BadResponse (with the status),
// Cancelled (its owner went), TooLarge (a body over the cap), or Other (a URL that is not http or
// https). Error texts never carry the URL, which can be a subscription address or hold a token.
//
// What a reply holds in memory is bounded by its cap, whatever the server sends and however it
// frames it (a length, the end of the connection, chunks that never end): the body is taken as it
// arrives, Qt reads the connection only as fast as that (ReplyFlow, HTTP/1.1 only), and a request
// that ends early for any reason is aborted, so its connection closes and what it held is freed.
//
// Only http and https URLs are requested: Qt would also read file:, qrc: and data: URLs, and the
// URLs come from users, deep links and subscriptions.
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

    std::shared_ptr<QNetworkAccessManager> m_manager;
};
