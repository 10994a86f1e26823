#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/domain.h"
#include "core/model/vpn.h"
#include "feature/speed_tester/run_signals.h"
#include "feature/speed_tester/server_measurement.h"

// The outcome of a server's check sites: the delay of the first failing site, else of the last;
// the finding for the server's test row; whether the core ran the deciding measurement.
struct SiteCheck {
    std::int64_t delay = -1;
    std::string findings;
    bool ran = true;
};

// Checks that sites open through a server: each site is measured through the core, a failure
// tried again while a run goes on.
class SiteChecker final {
public:
    // The measurement and the signals outlive the checker (the notifier owns all of them).
    SiteChecker(ServerMeasurement& measurement, const RunSignals& run);
    Q_DISABLE_COPY_MOVE(SiteChecker)

    // The site, read as a URL, measured from attempt `depth` on; a failure is tried again up to
    // `maximumRetries` while the run's `started` holds.
    QCoro::Task<Measured> hostDomainReachability(std::string site, int maximumRetries, int depth,
                                                 int timeoutSeconds, Vpn vpn);
    // Every site at the same time; a site is tried once more with more than ten.
    QCoro::Task<SiteCheck> checkUserSitesAccessibility(int timeoutSeconds,
                                                       std::vector<Domain> sites, Vpn vpn);

private:
    ServerMeasurement& m_measurement;
    const RunSignals& m_run;
};
