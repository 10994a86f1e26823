#pragma once

#include <memory>

#include <QObject>

#include "core/app/application_state_source.h"

class AdvertisingRepository;
class AutomaticSubscriptionUpdate;

// What the application does each time it comes back to the foreground: on the next event-loop
// turn it offers a full-page ad, and it starts the automatic update of the subscriptions. Neither
// is awaited, so an open ad page never holds the update back. The first activation of the run is
// no return to the foreground and does nothing; other state changes do nothing either. A run
// without an ad service or a subscription update (null) skips that part.
class ResumeHook final : public QObject {
    Q_OBJECT

public:
    // The count handed to the ad offer.
    static constexpr int adCount = 10;

    ResumeHook(std::shared_ptr<ApplicationStateSource> source,
               std::shared_ptr<AdvertisingRepository> ads,
               std::shared_ptr<AutomaticSubscriptionUpdate> subscriptions);
    Q_DISABLE_COPY_MOVE(ResumeHook)

private:
    void onStateChanged(Qt::ApplicationState state);
    void onResumed();

    std::shared_ptr<ApplicationStateSource> m_source;
    std::shared_ptr<AdvertisingRepository> m_ads;
    std::shared_ptr<AutomaticSubscriptionUpdate> m_subscriptions;
    Qt::ApplicationState m_state;
    bool m_wasActive;
};
