/*
 * Measures a server's check sites concurrently and reduces the results to one verdict.
 * checkUserSitesAccessibility starts one hostDomainReachability task per site, waits for all of
 * them and then reads the results in the order of the sites. Each task does its own retries.
 */
#include "feature/speed_tester/site_checker.h"

#include <utility>

#include <QUrl>

#include "feature/speed_tester/speed_test_log.h"

using SpeedTestLog::delayText;
using SpeedTestLog::endpoint;
using SpeedTestLog::log;

SiteChecker::SiteChecker(ServerMeasurement& measurement, const RunSignals& run)
    : m_measurement(measurement), m_run(run) {}

QCoro::Task<Measured> SiteChecker::hostDomainReachability(std::string site, int maximumRetries,
                                                          int depth, int timeoutSeconds, Vpn vpn) {
    const std::string url =
        QUrl::fromUserInput(QString::fromStdString(site)).toString().toStdString();
    for (int attempt = depth;; ++attempt) {
        auto measuring = m_measurement.measureVPNSpeed(timeoutSeconds, vpn, url);
        const Measured measured = co_await std::move(measuring);
        if (measured.delay >= 0) {
            co_return measured;
        }
        // Checked after the measurement, so a site is measured at least once even when no run is
        // on. From depth 0 with maximumRetries 1 there are at most two measurements.
        if (attempt >= maximumRetries || !m_run.started()) {
            co_return Measured{MeasurementResult::failed(), measured.ran};
        }
    }
}

QCoro::Task<SiteCheck> SiteChecker::checkUserSitesAccessibility(int timeoutSeconds,
                                                                std::vector<Domain> sites,
                                                                Vpn vpn) {
    // Ten sites get up to two measurements each, eleven get up to three.
    const int maximumRetries = sites.size() <= 10 ? 1 : 2;
    // Tasks start at once: every site is measured at the same time.
    std::vector<QCoro::Task<Measured>> running;
    running.reserve(sites.size());
    for (const Domain& site : sites) {
        running.push_back(
            hostDomainReachability(site.domainName, maximumRetries, 0, timeoutSeconds, vpn));
    }
    std::vector<Measured> results;
    results.reserve(running.size());
    for (auto& task : running) {
        results.push_back(co_await std::move(task));
    }
    SiteCheck check{.delay = -1, .findings = "Site Checker passed!", .ran = true};
    // The first failure in site order decides: delays of 90, -1 and 70 give -1 and name the second
    // site. If all pass, the last delay counts, so 90, 120 and 70 give 70.
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const std::int64_t delay = results[i].delay;
        log().fine("SpeedTest-SiteChecker: " + endpoint(vpn) + ", " + sites[i].domainName + " = " +
                   delayText(delay));
        check.delay = delay;
        if (delay < 0) {
            check.findings = "SiteChecker: " + vpn.ip + " - Checked " + sites[i].domainName + " " +
                             delayText(delay);
            check.ran = results[i].ran;
            break;
        }
    }
    co_return check;
}
