#include "core/network/reply_flow.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The application's proxies, a direct connection named DefaultProxy rather than NoProxy: Qt reads
// only a NoProxy connection through its unbuffered socket, and the socket resolves DefaultProxy
// to the application's proxy for the host once more, which is that direct connection.
class ApplicationProxiesOnBufferedSockets final : public QNetworkProxyFactory {
public:
    ApplicationProxiesOnBufferedSockets() = default;
    Q_DISABLE_COPY_MOVE(ApplicationProxiesOnBufferedSockets)

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(query);
        for (QNetworkProxy& proxy : proxies) {
            if (proxy.type() == QNetworkProxy::NoProxy) {
                proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
            }
        }
        return proxies;
    }
};

void setReadBuffer(QNetworkReply& reply) {
    reply.setReadBufferSize(ReplyFlow::readBufferBytes);
}

}  // namespace

namespace ReplyFlow {

void limit(QNetworkAccessManager& manager) {
    manager.setProxyFactory(new ApplicationProxiesOnBufferedSockets);
}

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
