#include "core/network/reply_flow.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

void setReadBuffer(QNetworkReply& reply) {
    reply.setReadBufferSize(ReplyFlow::readBufferBytes);
}

}  // namespace

namespace ReplyFlow {

void limit(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

void limit(QNetworkReply& reply) {
    setReadBuffer(reply);
    // Qt starts a request with a body, and the request after a redirect, from a call it queues
    // then; a call queued here after it hands the buffer to the request it started.
    const auto again = [&reply] {
        QMetaObject::invokeMethod(
            &reply, [&reply] { setReadBuffer(reply); }, Qt::QueuedConnection);
    };
    again();
    QObject::connect(&reply, &QNetworkReply::redirected, &reply, again);
}

}  // namespace ReplyFlow
