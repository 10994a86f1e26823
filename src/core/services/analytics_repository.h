#pragma once

#include <string>

#include "base/provider/provider.h"

// Usage analytics: one page view when the application opens, and a few named events.
class AnalyticsRepository {
public:
    virtual ~AnalyticsRepository() = default;

    virtual void trackEvent(std::string category, std::string action) = 0;
};

// Start-up overrides it with the service it made.
inline const Provider<AnalyticsRepository> analyticsRepositoryProvider{
    "analyticsRepositoryProvider", Provider<AnalyticsRepository>::Unimplemented{}};
