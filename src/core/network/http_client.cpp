#include "core/network/http_client.h"

#include <algorithm>
#include <string>
#include <vector>

#include <qcoro/qcoronetworkreply.h>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "base/errors/errors.h"
#include "core/network/reply_flow.h"

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Why we ended a request ourselves.
enum class AbortReason {
    None,
    ConnectTimeout,
    ReceiveTimeout,
    Deadline,
    TooLarge,
    RefusedStatus,
    Abandoned
};

HttpError::Kind kindOfNetworkError(QNetworkReply::NetworkError error, bool requestSent) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
        case E::ConnectionRefusedError:
        case E::RemoteHostClosedError:
        case E::HostNotFoundError:
        case E::TemporaryNetworkFailureError:
        case E::NetworkSessionFailedError:
        case E::BackgroundRequestNotAllowedError:
        case E::UnknownNetworkError:
        case E::SslHandshakeFailedError:
        case E::ProxyConnectionRefusedError:
        case E::ProxyConnectionClosedError:
        case E::ProxyNotFoundError:
        case E::ProxyAuthenticationRequiredError:
        case E::UnknownProxyError:
            return HttpError::Kind::ConnectionError;
        case E::TimeoutError:
        case E::ProxyTimeoutError:
            return requestSent ? HttpError::Kind::ReceiveTimeout
                               : HttpError::Kind::ConnectionTimeout;
        case E::OperationCanceledError:
            return HttpError::Kind::Cancelled;
        default:
            return HttpError::Kind::Other;
    }
}

// The errors Qt derives from an HTTP status (4xx and 5xx), not from the transport.
bool isStatusError(QNetworkReply::NetworkError error) {
    using E = QNetworkReply::NetworkError;
    return (error >= E::ContentAccessDenied && error <= E::UnknownContentError) ||
           error == E::ProtocolInvalidOperationError ||
           (error >= E::InternalServerError && error <= E::UnknownServerError);
}

std::string networkErrorName(QNetworkReply::NetworkError error) {
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? std::string(name) : "error " + std::to_string(static_cast<int>(error));
}

// Watches one reply: runs its two timers, takes its body as it arrives and caps it, aborts it when
// its status is refused or its owner goes, and, when the reply has finished, says what came of
// it. Aborts are queued, so that the awaiting coroutine never resumes inside one of our own signal
// handlers; until then nothing more is read, so Qt reads no more from the connection either.
class ReplyWatch final {
public:
    ReplyWatch(QNetworkReply* reply, std::string method, const HttpRequestOptions& options)
        : m_reply(reply), m_method(std::move(method)), m_options(options) {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        m_deadlineTimer.setSingleShot(true);
        QObject::connect(&m_connectTimer, &QTimer::timeout, &m_connectTimer,
                         [this] { abortLater(AbortReason::ConnectTimeout); });
        QObject::connect(&m_receiveTimer, &QTimer::timeout, &m_receiveTimer,
                         [this] { onReceiveTimeout(); });
        QObject::connect(&m_deadlineTimer, &QTimer::timeout, &m_deadlineTimer,
                         [this] { abortLater(AbortReason::Deadline); });
        m_connections.push_back(
            QObject::connect(reply, &QNetworkReply::requestSent, [this] { onRequestSent(); }));
        m_connections.push_back(
            QObject::connect(reply, &QNetworkReply::metaDataChanged, [this] { onMetaData(); }));
        m_connections.push_back(
            QObject::connect(reply, &QNetworkReply::readyRead, [this] { onReadyRead(); }));
        m_connections.push_back(QObject::connect(
            reply, &QNetworkReply::downloadProgress,
            [this](qint64 received, qint64 total) { onProgress(received, total); }));
        m_connectTimer.start(m_options.connectTimeout);
        m_deadlineTimer.start(m_options.totalTimeout);
        if (m_options.owner) {
            if (QObject* owner = m_options.owner->data()) {
                m_connections.push_back(QObject::connect(
                    owner, &QObject::destroyed, [this] { abortLater(AbortReason::Abandoned); }));
            } else {
                abortLater(AbortReason::Abandoned);
            }
        }
    }

    ~ReplyWatch() {
        for (const auto& connection : m_connections) {
            QObject::disconnect(connection);
        }
    }
    Q_DISABLE_COPY_MOVE(ReplyWatch)

    HttpResponse result() {
        switch (m_reason) {
            case AbortReason::ConnectTimeout:
                throw HttpError(HttpError::Kind::ConnectionTimeout,
                                m_method + " request not sent within " +
                                    std::to_string(m_options.connectTimeout.count()) + " ms");
            case AbortReason::ReceiveTimeout:
                throw HttpError(HttpError::Kind::ReceiveTimeout,
                                m_method + " reply stalled for " +
                                    std::to_string(m_options.receiveTimeout->count()) + " ms");
            case AbortReason::Deadline:
                throw HttpError(m_requestSent ? HttpError::Kind::ReceiveTimeout
                                              : HttpError::Kind::ConnectionTimeout,
                                m_method + " request not finished within " +
                                    std::to_string(m_options.totalTimeout.count()) + " ms");
            case AbortReason::TooLarge:
                throwTooLarge();
            case AbortReason::RefusedStatus:
                throwRefusedStatus(*m_refusedStatus);
            case AbortReason::Abandoned:
                throw HttpError(HttpError::Kind::Cancelled,
                                m_method + " request given up: its owner is gone");
            case AbortReason::None:
                break;
        }
        const QVariant statusAttribute =
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const std::optional<int> status =
            statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt()) : std::nullopt;
        if (status && !accepts(*status)) {
            throwRefusedStatus(*status);
        }
        // An accepted status is a reply, also when Qt reports it as an error of its own.
        if (m_reply->error() != QNetworkReply::NoError &&
            !(status && isStatusError(m_reply->error()))) {
            throw HttpError(kindOfNetworkError(m_reply->error(), m_requestSent),
                            m_method + " request failed: " + networkErrorName(m_reply->error()));
        }
        if (!status) {
            throw HttpError(HttpError::Kind::Other, m_method + " reply without a status");
        }
        take();
        if (m_body.size() > m_options.maxBodyBytes) {
            throwTooLarge();
        }
        HttpResponse response;
        response.status = *status;
        response.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        response.body = std::move(m_body);
        return response;
    }

private:
    bool accepts(int status) const {
        return status >= m_options.firstAcceptedStatus && status <= m_options.lastAcceptedStatus;
    }

    [[noreturn]] void throwTooLarge() const {
        throw HttpError(
            HttpError::Kind::TooLarge,
            m_method + " reply body over " + std::to_string(m_options.maxBodyBytes) + " bytes");
    }

    [[noreturn]] void throwRefusedStatus(int status) const {
        throw HttpError(HttpError::Kind::BadResponse,
                        m_method + " reply with status " + std::to_string(status), status);
    }

    void onRequestSent() {
        m_requestSent = true;
        m_connectTimer.stop();
        restartReceiveTimer();
    }

    void onMetaData() {
        restartReceiveTimer();
        // The body of a refused error status is never used: nothing of it is read.
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400 && !accepts(status.toInt())) {
            m_refusedStatus = status.toInt();
            abortLater(AbortReason::RefusedStatus);
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.maxBodyBytes) {
            abortLater(AbortReason::TooLarge);
        }
    }

    void onReadyRead() {
        restartReceiveTimer();
        // An ended reply is not read on: Qt stops reading its connection until the abort.
        if (m_reason != AbortReason::None) {
            return;
        }
        // Counted with what Qt holds unread: taking a body that is over the cap anyway would grant
        // Qt's network thread another buffer's worth of it to read before the abort reaches it.
        if (bodySoFar() > m_options.maxBodyBytes) {
            m_body = QByteArray();
            abortLater(AbortReason::TooLarge);
            return;
        }
        take();
    }

    void onProgress(qint64 received, qint64 total) {
        restartReceiveTimer();
        if (m_options.onProgress && m_reason == AbortReason::None) {
            m_options.onProgress(received, total);
        }
    }

    // Qt announces the pieces of a body with one readyRead once this thread has gone through all
    // it queued, which takes a busy thread longer than the time-out when the pieces are tiny: a
    // piece it holds came within the time-out, whether announced or not.
    void onReceiveTimeout() {
        if (bodySoFar() > m_receivedAtRestart) {
            restartReceiveTimer();
            return;
        }
        abortLater(AbortReason::ReceiveTimeout);
    }

    // Moves what Qt holds of the body into ours, which frees Qt's read buffer for more.
    void take() { m_body.append(m_reply->readAll()); }

    // The body so far: what we took and what Qt holds unread.
    qint64 bodySoFar() const { return m_body.size() + m_reply->bytesAvailable(); }

    void restartReceiveTimer() {
        if (m_requestSent && m_options.receiveTimeout && m_reason == AbortReason::None) {
            m_receivedAtRestart = bodySoFar();
            m_receiveTimer.start(*m_options.receiveTimeout);
        }
    }

    void abortLater(AbortReason reason) {
        if (m_reason != AbortReason::None) {
            return;
        }
        m_reason = reason;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QNetworkReply* m_reply;
    std::string m_method;
    HttpRequestOptions m_options;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    std::vector<QMetaObject::Connection> m_connections;
    QByteArray m_body;
    qint64 m_receivedAtRestart = 0;
    std::optional<int> m_refusedStatus;
    bool m_requestSent = false;
    AbortReason m_reason = AbortReason::None;
};

void requireWebUrl(const QUrl& url) {
    if (!url.isValid()) {
        throw HttpError(HttpError::Kind::Other, "the URL is not valid");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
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

QCoro::Task<HttpResponse> send(std::shared_ptr<QNetworkAccessManager> manager, QByteArray method,
                               QUrl url, QByteArray body, HttpRequestOptions options) {
    requireWebUrl(url);
    QNetworkRequest request(url);
    ReplyFlow::limit(request);
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(name, value);
    }
    if (carriesCredentials(url, options.headers, body)) {
        // Qt's default policy would repeat the raw headers and the body, credential included, to
        // any host the server names.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        body.isNull() ? manager->sendCustomRequest(request, method)
                      : manager->sendCustomRequest(request, method, body));
    ReplyFlow::limit(*reply);
    ReplyWatch watch(reply.get(), method.toStdString(), options);
    auto awaitable = qCoro(reply.get());
    QCoro::Task<bool> finished = awaitable.waitForFinished();
    co_await finished;
    co_return watch.result();
}

}  // namespace

HttpClient::HttpClient(std::optional<QNetworkProxy> proxy)
    : m_manager(std::make_shared<QNetworkAccessManager>()) {
    if (proxy) {
        m_manager->setProxy(*proxy);
    } else {
        ReplyFlow::limit(*m_manager);
    }
}

HttpClient::~HttpClient() = default;

QNetworkProxy HttpClient::localSocks5Proxy(quint16 port) {
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), port);
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpRequestOptions options) const {
    return send(m_manager, "GET", std::move(url), QByteArray(), std::move(options));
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
    if (!contentType.isEmpty()) {
        options.headers.emplace_back("Content-Type", std::move(contentType));
    }
    return send(m_manager, std::move(method), std::move(url),
                body.isNull() ? QByteArray("") : std::move(body), std::move(options));
}
