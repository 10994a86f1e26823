/*
 * Turns application events into tracker records and sends them in the background. Creation starts
 * the first record, the page view of the start, and later events take the same path through
 * deliver. That coroutine shares ownership of the tracker, so a record under way does not depend
 * on the repository.
 */
#include "core/services/matomo_analytics_repository.h"

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"

std::shared_ptr<AnalyticsRepository> AnalyticsRepository::init(std::string host) {
    auto analytics = std::make_shared<MatomoAnalyticsRepository>(std::move(host));
    spawnGuarded(analytics->setConsent());
    return analytics;
}

MatomoAnalyticsRepository::MatomoAnalyticsRepository(std::string host)
    : m_tracker(std::make_shared<AnalyticsTracker>(AnalyticsTracker::Options{
          .host = toQString(host),
          .siteId = QString::fromLatin1(siteId),
          .contentBase = QString::fromLatin1(contentBase),
          .request = {.connectTimeout = std::chrono::seconds(30),
                      .receiveTimeout = std::chrono::seconds(30),
                      .maxBodyBytes = 64 * 1024},
      })) {}

QCoro::Task<void> MatomoAnalyticsRepository::setConsent() {
    // Nothing of this object is used after the wait, so the repository may go while the record is
    // on its way.
    auto delivering = deliver(m_tracker, m_tracker->trackPageView(QStringLiteral("openApp"),
                                                                  QStringLiteral("MainActivity")));
    co_await delivering;
}

void MatomoAnalyticsRepository::trackEvent(std::string category, std::string action) {
    spawnGuarded(deliver(m_tracker, m_tracker->trackEvent(toQString(category), toQString(action))));
}

QCoro::Task<void> MatomoAnalyticsRepository::deliver(
    std::shared_ptr<const AnalyticsTracker> tracker, QCoro::Task<void> record) {
    try {
        // Only an HttpError ends here; an exception of another type goes on to whoever awaits the
        // delivery.
        co_await std::move(record);
    } catch (const HttpError& error) {
        Logger::get("MatomoAnalyticsRepository").fine("Analytics record not sent", error);
    }
    // The tracker lives until its record is answered.
    tracker.reset();
}
