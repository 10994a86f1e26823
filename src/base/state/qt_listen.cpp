#include "base/state/qt_listen.h"

namespace {

class SubscriptionHolder final : public QObject {
public:
    SubscriptionHolder(QObject* owner, Subscription subscription)
        : QObject(owner), m_subscription(std::move(subscription)) {}

private:
    Subscription m_subscription;
};

}  // namespace

void keepWhileAlive(QObject* owner, Subscription subscription) {
    // The holder is a child of the owner, so it dies (and cancels) with it.
    new SubscriptionHolder(owner, std::move(subscription));
}
