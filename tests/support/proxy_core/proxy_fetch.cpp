#include "support/proxy_core/proxy_fetch.h"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "support/event_loop.h"

FetchResult fetchThroughProxy(const std::string& url, QNetworkProxy::ProxyType type,
                              std::uint16_t proxyPort, std::chrono::milliseconds timeout,
                              const QString& user, const QString& password) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(type, QStringLiteral("127.0.0.1"), proxyPort, user, password));
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The extra second lets the request's own time-out strike first and report its error: with 5
    // s, the loop waits up to 6 s.
    runUntil([&] { return reply->isFinished(); }, timeout + 1s);
    FetchResult result;
    if (!reply->isFinished()) {
        result.error = "no answer in time";
    } else if (reply->error() != QNetworkReply::NoError) {
        // Qt also reports HTTP statuses such as 404 as errors, so they end here and not as a body.
        result.error = reply->errorString().toStdString();
    } else {
        result.ok = true;
        result.body = reply->readAll().toStdString();
    }
    return result;
}
