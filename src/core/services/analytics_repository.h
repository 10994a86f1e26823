#pragma once

#include <memory>
#include <string>

#include "base/provider/provider.h"

// Usage analytics: one page view when the application opens, and a few named events.
class AnalyticsRepository {
public:
    virtual ~AnalyticsRepository() = default;

    // The service of the maker's analytics host (scheme and host, a build setting). Its first page
    // view starts at once and is not awaited.
    static std::shared_ptr<AnalyticsRepository> init(std::string host);

    virtual void trackEvent(std::string category, std::string action) = 0;
};

// Start-up overrides it with the service it made (the host is a build setting, which only start-up
// reads).
inline const Provider<AnalyticsRepository> analyticsRepositoryProvider{
    "analyticsRepositoryProvider", Provider<AnalyticsRepository>::Unimplemented{}};
