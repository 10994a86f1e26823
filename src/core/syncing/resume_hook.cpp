/*
 * Compares each reported application state with the one before and acts only when the application
 * becomes active again after an earlier active period.
 */
#include "core/syncing/resume_hook.h"

#include <QTimer>

#include "base/async/spawn_guarded.h"
#include "core/services/advertising_repository.h"
#include "core/syncing/automatic_subscription_update.h"

ResumeHook::ResumeHook(std::shared_ptr<ApplicationStateSource> source,
                       std::shared_ptr<AdvertisingRepository> ads,
                       std::shared_ptr<AutomaticSubscriptionUpdate> subscriptions)
    : m_source(std::move(source)),
      m_ads(std::move(ads)),
      m_subscriptions(std::move(subscriptions)),
      m_state(m_source->state()),
      m_wasActive(m_state == Qt::ApplicationActive) {
    connect(m_source.get(), &ApplicationStateSource::stateChanged, this,
            &ResumeHook::onStateChanged);
}

void ResumeHook::onStateChanged(Qt::ApplicationState state) {
    const bool resumed = state == Qt::ApplicationActive && m_state != Qt::ApplicationActive;
    // Must be worked out before m_wasActive changes: in a run that starts inactive, the first
    // activation sets resumed but not returned; the next one sets both.
    const bool returned = resumed && m_wasActive;
    m_state = state;
    m_wasActive = m_wasActive || resumed;
    if (returned) {
        onResumed();
    }
}

void ResumeHook::onResumed() {
    if (m_ads) {
        // With this as the context, the call is dropped if the hook is destroyed first.
        QTimer::singleShot(0, this,
                           [ads = m_ads] { spawnGuarded(ads->loadInterstitialAd(adCount)); });
    }
    if (m_subscriptions) {
        spawnGuarded(m_subscriptions->updateAutomaticallyAll());
    }
}
