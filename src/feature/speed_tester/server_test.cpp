/*
 * Takes one server through its steps in order and gives up at the first one that fails. Each step
 * updates the same test row, and each way out hands that row to keepRow, which either gives it to
 * the caller or stores it. The outcome is overwritten as the steps go on, so the delay returned
 * comes from the last step that measured one.
 */
#include "feature/speed_tester/server_test.h"

#include <exception>
#include <string>
#include <utility>

#include "base/errors/errors.h"
#include "core/repository/dao/domain_dao.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/validator.h"
#include "feature/speed_tester/speed_test_log.h"

using SpeedTestLog::delayText;
using SpeedTestLog::endpoint;
using SpeedTestLog::log;

namespace {

// A specification that does not read is left to the measurement, which reports it.
bool listensOnUdpOnly(const Vpn& vpn) {
    try {
        return VpnConfig::fromJson(vpn.config).runsOverUdp();
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace

ServerTest::ServerTest(const SpeedTesterDependencies& dependencies, ServerMeasurement& measurement,
                       SiteChecker& siteChecker, SpeedTestRecords& records)
    : m_dependencies(dependencies),
      m_measurement(measurement),
      m_siteChecker(siteChecker),
      m_records(records) {}

QCoro::Task<ServerTestOutcome> ServerTest::speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                                     int delayTimeoutSeconds, Domain fallback,
                                                     std::optional<VpnTestSpeed>* heldRow) {
    Database& database = *m_dependencies.database;
    const auto keepRow = [&](const VpnTestSpeed& row) {
        if (heldRow) {
            *heldRow = row;
        } else {
            m_records.storeTestRow(row);
        }
    };
    // Dated at the start of the test, before any connection is tried.
    VpnTestSpeed row{.ip = vpn.ip, .port = vpn.port, .createDate = m_records.now(), .id = vpn.id};
    std::exception_ptr failure;
    ServerTestOutcome outcome;
    try {
        if (listensOnUdpOnly(vpn)) {
            // An mKCP or QUIC server never accepts a TCP connection; the measurement decides.
            log().fine("SpeedTest-Telnet: " + endpoint(vpn) + " skipped for a UDP transport");
        } else {
            auto connecting = m_measurement.socketConnectTime(vpn.ip, vpn.port);
            const std::int64_t connectTime = co_await std::move(connecting);
            log().fine("SpeedTest-Telnet: " + endpoint(vpn) + " = " + delayText(connectTime));
            // Written on success as well: error holds the finding of the latest step, so text in
            // it does not by itself mean a failure.
            row.error = "Telnet: " + vpn.ip + " - " + delayText(connectTime);
            if (connectTime < 0) {
                keepRow(row);
                co_return ServerTestOutcome{};
            }
        }
        // Set for a skipped connect too, which keeps UDP servers among the candidates that
        // getNBestServers tries again with longer time-outs.
        row.telnet = true;

        // The url is held by reference across the await, so the string must outlive the task; the
        // callers below pass strings that live in this coroutine's frame.
        const auto measureOne = [&](const std::string& url) -> QCoro::Task<Measured> {
            auto measuring = m_measurement.measureVPNSpeed(delayTimeoutSeconds, vpn, url);
            const Measured measured = co_await std::move(measuring);
            const std::string host = Validator::extractDomain(url);
            log().fine("SpeedTest-(" + host + "): " + endpoint(vpn) + " = " +
                       delayText(measured.delay));
            row.error = host + ": " + vpn.ip + " - " + delayText(measured.delay);
            co_return measured;
        };

        const auto preliminary = database.domainDao().watchPreliminaryUrls().fetch();
        // The addresses are tried one after another until one gives more than 0 ms: delays of -1
        // and 80 end the loop with 80. A delay of 0 moves on to the next address, but as the last
        // one it still passes the check below.
        for (const Domain& site : preliminary) {
            auto measuring = measureOne(site.domainName);
            const Measured measured = co_await std::move(measuring);
            outcome = {measured.delay, measured.ran};
            if (measured.delay > 0) {
                row.google204 = true;
                break;
            }
        }
        if (!preliminary.empty() && outcome.delay < 0) {
            keepRow(row);
            co_return ServerTestOutcome{.delay = -1, .decidedByTheCore = outcome.decidedByTheCore};
        }

        const auto sites = database.domainDao().watchActiveNonPreliminaryUrls().fetch();
        if (!sites.empty()) {
            auto checking =
                m_siteChecker.checkUserSitesAccessibility(siteCheckTimeoutSeconds, sites, vpn);
            const SiteCheck check = co_await std::move(checking);
            row.error = check.findings;
            // The site delay replaces the one from the connectivity check, so with check sites
            // configured the latter is never returned.
            outcome = {check.delay, check.ran};
            if (check.delay < 0) {
                keepRow(row);
                co_return ServerTestOutcome{.delay = -1, .decidedByTheCore = check.ran};
            }
            // The fallback is measured only when both lists are empty; with connectivity addresses
            // alone, their outcome stands.
            row.siteChecker = true;
        } else if (preliminary.empty()) {
            auto measuring = measureOne(fallback.domainName);
            const Measured measured = co_await std::move(measuring);
            outcome = {measured.delay, measured.ran};
            row.google204 = measured.delay >= 1;
        }
    } catch (...) {
        // Kept rather than thrown at once, so that the success path and the failure path share the
        // keepRow below and the row shows the steps passed so far.
        failure = std::current_exception();
    }
    keepRow(row);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}
