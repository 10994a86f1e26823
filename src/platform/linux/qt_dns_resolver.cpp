#include "platform/linux/qt_dns_resolver.h"

#include <memory>
#include <optional>

#include <qcoro/qcorosignal.h>
#include <QHostInfo>
#include <QObject>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

namespace {

// Carries QHostInfo's callback into a signal that a coroutine can await.
class LookupRelay final : public QObject {
    Q_OBJECT
public:
    // Kept as well as signalled, in case the answer comes before anyone awaits it.
    std::optional<QHostInfo> result;
Q_SIGNALS:
    void finished(const QHostInfo& info);
};

}  // namespace

QCoro::Task<std::vector<QHostAddress>> QtDnsResolver::lookup(std::string host) {
    auto relay = std::make_unique<LookupRelay>();
    LookupRelay* sender = relay.get();
    QHostInfo::lookupHost(toQString(host), sender, [sender](const QHostInfo& info) {
        sender->result = info;
        Q_EMIT sender->finished(info);
    });
    if (!relay->result) {
        co_await qCoro(sender, &LookupRelay::finished);
    }
    const QHostInfo info = *relay->result;
    if (info.error() != QHostInfo::NoError) {
        throw HttpError(HttpError::Kind::ConnectionError,
                        "Name look-up failed: " + toStdString(info.errorString()));
    }
    const QList<QHostAddress> addresses = info.addresses();
    co_return std::vector<QHostAddress>(addresses.begin(), addresses.end());
}

#include "qt_dns_resolver.moc"
