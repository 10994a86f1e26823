#include "platform/core_host/site_fetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "base/async/completer.h"
#include "core/network/reply_flow.h"
#include "platform/core_host/proxied_answer.h"

namespace SiteFetcher {

QCoro::Task<bool> answers(QNetworkAccessManager& manager, QUrl url,
                          std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    // A redirect is the check site's answer too.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(timeout.count()));
    // Each check opens its own way; a kept connection could outlive it.
    request.setRawHeader("Connection", "close");
    ReplyFlow::limit(request);
    const QPointer<QNetworkReply> reply = manager.get(request);
    ReplyFlow::limit(*reply);
    Completer<bool> ended;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ended] { ended.complete(false); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&ended, &reply] {
        if (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            ended.complete(true);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &timer, [&ended, &reply] {
        ended.complete(reply && ProxiedAnswer::isAnswer(*reply));
    });
    // The manager takes its replies down with it; the wait ends then too.
    QObject::connect(reply, &QObject::destroyed, &timer, [&ended] { ended.complete(false); });
    timer.start(timeout);
    QCoro::Task<bool> waiting = ended.future();
    const bool answered = co_await waiting;
    if (reply) {
        reply->disconnect(&timer);
        reply->abort();
        reply->deleteLater();
    }
    co_return answered;
}

}  // namespace SiteFetcher
