#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// The update of the subscriptions that update automatically, as the application runs it each time
// it comes back to the foreground. It checks by itself whether the interval has passed and does
// nothing while an update of all subscriptions runs.
class AutomaticSubscriptionUpdate {
public:
    virtual ~AutomaticSubscriptionUpdate() = default;
    virtual QCoro::Task<void> updateAutomaticallyAll() = 0;
};

// The subscriptions' notifier of the run (SubscriptionNotifier, defined beside it).
std::shared_ptr<AutomaticSubscriptionUpdate> makeAutomaticSubscriptionUpdate(
    ProviderContainer& container);

inline const Provider<AutomaticSubscriptionUpdate> automaticSubscriptionUpdateProvider{
    "automaticSubscriptionUpdateProvider", makeAutomaticSubscriptionUpdate};
