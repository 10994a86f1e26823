#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "core/services/analytics_repository.h"
#include "core/services/analytics_tracker.h"

// The analytics service over the tracker: site "1", pages counted under "app://skarnelio".
// Records are sent in the background; one that cannot be sent is logged at FINE and dropped, so
// an offline run reports nothing as an error.
class MatomoAnalyticsRepository final : public AnalyticsRepository {
public:
    static constexpr const char* siteId = "1";
    static constexpr const char* contentBase = "app://skarnelio";

    explicit MatomoAnalyticsRepository(std::string host);
    Q_DISABLE_COPY_MOVE(MatomoAnalyticsRepository)

    // Records the page view of the application's start: action "openApp", page "MainActivity".
    QCoro::Task<void> setConsent();
    void trackEvent(std::string category, std::string action) override;

private:
    static QCoro::Task<void> deliver(std::shared_ptr<const AnalyticsTracker> tracker,
                                     QCoro::Task<void> record);

    std::shared_ptr<const AnalyticsTracker> m_tracker;
};
