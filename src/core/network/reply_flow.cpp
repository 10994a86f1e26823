#include "core/network/reply_flow.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace ReplyFlow {

void limit(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

void limit(QNetworkReply& reply) {
    reply.setReadBufferSize(readBufferBytes);
}

}  // namespace ReplyFlow
