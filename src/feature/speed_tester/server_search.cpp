/*
 * Picks servers from the database, measures them in concurrent rounds and returns those that gave
 * a delay. getNBestServers drives up to three passes of tryNBestServers, which wraps
 * testCandidates in the by-pass route while connected; testCandidates cuts the list into rounds,
 * and testRound runs one round's tests and hands back results by index. A round is stored once all
 * its tests have ended, and a later pass fetches the list anew to see those rows. A test's error
 * travels back as an exception pointer, so that results are stored and the route undone before it
 * is thrown on.
 */
#include "feature/speed_tester/server_search.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/repository/dao/vpn_dao.h"
#include "feature/speed_tester/speed_test_figures.h"
#include "feature/speed_tester/speed_test_log.h"
#include "feature/speed_tester/vpn_list_order.h"

using SpeedTestFigures::fallbackSite;
using SpeedTestFigures::percentage;
using SpeedTestFigures::presentDelay;
using SpeedTestLog::delayText;
using SpeedTestLog::endpoint;
using SpeedTestLog::log;

ServerSearch::ServerSearch(const SpeedTesterDependencies& dependencies, const RunSignals& run,
                           ServerMeasurement& measurement, ServerTest& serverTest,
                           ByPassRoute& byPass, SpeedTestRecords& records)
    : m_dependencies(dependencies),
      m_run(run),
      m_measurement(measurement),
      m_serverTest(serverTest),
      m_byPass(byPass),
      m_records(records) {}

std::vector<VpnWithStatus> ServerSearch::fetchVPNsForSpeedTest() const {
    // No region restriction applies to this build, so every server is a candidate.
    const auto servers = m_dependencies.database->vpnDao().watchActiveVpnsWithYourStatus().fetch();
    // The second argument is a tenth of the server count in integer division: 25 servers give 2,
    // fewer than ten give 0.
    return VpnListOrder::chunkAndShuffleVpnList(servers, servers.size() / 10,
                                                m_dependencies.drawIndex);
}

QCoro::Task<std::vector<VpnWithStatus>> ServerSearch::getNBestServers(int n) {
    const SettingsState settings = m_dependencies.settings();
    const int maximumIterations = settings.maximumIterationForSpeedTester();
    auto trying = tryNBestServers(settings.httpGetTimeout(), settings.httpSiteCheckerTimeout(), n,
                                  maximumIterations, fetchVPNsForSpeedTest());
    std::vector<VpnWithStatus> found = co_await std::move(trying);
    // Longer time-outs for the servers that at least took a TCP connection.
    static constexpr std::array<std::pair<int, int>, 2> longerTimeouts{{{2, 5}, {3, 7}}};
    for (const auto& [getTimeout, siteTimeout] : longerTimeouts) {
        if (!found.empty()) {
            break;
        }
        // Fetched again because the pass before has stored new test rows, and the filter below
        // reads their telnet flag. Servers on a UDP transport stay in too, since speedTest sets
        // that flag when it skips the connect.
        std::vector<VpnWithStatus> candidates = fetchVPNsForSpeedTest();
        std::erase_if(candidates, [](const VpnWithStatus& row) {
            return !row.testSpeed || !row.testSpeed->telnet;
        });
        auto retrying =
            tryNBestServers(getTimeout, siteTimeout, n, maximumIterations, std::move(candidates));
        found = co_await std::move(retrying);
    }
    co_return found;
}

QCoro::Task<std::vector<VpnWithStatus>> ServerSearch::tryNBestServers(
    int httpGetTimeout, int siteCheckTimeout, int n, int maximumIterations,
    std::vector<VpnWithStatus> candidates) {
    // Copied once, so that a change of the flag during the awaits below cannot leave an activated
    // route without its deactivation.
    const bool byPass = m_vpnConnectionStatusState;
    if (byPass) {
        std::vector<std::string> addresses;
        for (const auto& candidate : candidates) {
            addresses.push_back(candidate.vpn.ip);
        }
        auto activating = m_byPass.activate(std::move(addresses));
        co_await std::move(activating);
    }
    // A handler cannot contain co_await, so the exception is kept here until the route has been
    // taken down.
    std::exception_ptr failure;
    std::vector<VpnWithStatus> found;
    try {
        auto testing = testCandidates(httpGetTimeout, siteCheckTimeout, n, maximumIterations,
                                      std::move(candidates));
        found = co_await std::move(testing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (byPass) {
        auto deactivating = m_byPass.deactivate();
        co_await std::move(deactivating);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return found;
}

// The candidates are tested in rounds, all of a round at the same time, each through its own
// inbound of one measurement core. The first round holds every candidate that the one-by-one rule
// (stop once more than n were tested and one passed, or more than the maximum) tests whatever the
// results; a later round, only while none passed, the rest up to the maximum. Each round's results
// are then taken in the candidates' order under that rule, so a candidate that the rule would not
// have reached is left out, and written in one transaction.
QCoro::Task<std::vector<VpnWithStatus>> ServerSearch::testCandidates(
    int httpGetTimeout, int siteCheckTimeout, int n, int maximumIterations,
    std::vector<VpnWithStatus> candidates) {
    std::vector<VpnWithStatus> found;
    // Also keeps a negative maximum from turning into a huge unsigned number in the cast below.
    if (maximumIterations <= 0) {
        co_return found;
    }
    // A public server is skipped (and not counted) unless its status says it is reachable.
    std::erase_if(candidates, [](const VpnWithStatus& candidate) {
        const bool reachable =
            candidate.status && candidate.status->status && candidate.status->speed != 0;
        // A server that is not public stays whatever its status says, even with no status at all.
        return candidate.vpn.isPublic && !reachable;
    });
    const std::size_t enough = static_cast<std::size_t>(std::max(0, n));
    const std::size_t maximum = static_cast<std::size_t>(maximumIterations);
    // Both bounds are strict. With n = 3 and a maximum of 10, the search ends after the 4th test
    // at the earliest, if one has passed, and after the 11th in any case.
    const auto stops = [&](std::size_t tested) {
        return (tested > enough && !found.empty()) || tested > maximum;
    };
    std::size_t count = 0;
    std::size_t next = 0;
    while (next < candidates.size() && m_run.started() && !stops(count)) {
        // With n = 3 and a maximum of 10 the first round takes 4 candidates and the second 11 - 4
        // = 7, so there are at most two rounds. The subtraction cannot wrap, because the loop is
        // entered only while count is at most the maximum.
        const std::size_t size = count == 0 ? std::min(enough, maximum) + 1 : maximum + 1 - count;
        const std::vector<VpnWithStatus> round(
            candidates.begin() + static_cast<std::ptrdiff_t>(next),
            candidates.begin() +
                static_cast<std::ptrdiff_t>(std::min(candidates.size(), next + size)));
        next += round.size();
        auto testing = testRound(round, httpGetTimeout, siteCheckTimeout, count, maximum);
        std::vector<RoundResult> results = co_await std::move(testing);

        std::exception_ptr failure;
        std::vector<VpnStatus> statuses;
        std::vector<VpnTestSpeed> rows;
        // In the second round nothing has passed yet, so the first pass ends this loop; the
        // results behind it are dropped, neither stored nor returned, although those servers were
        // measured.
        for (std::size_t i = 0; i < round.size() && !failure && !stops(count); ++i) {
            const RoundResult& result = results[i];
            // Taken before the failure is looked at, because speedTest fills the row even when it
            // throws; the row then shows how far the server got.
            if (result.row) {
                rows.push_back(*result.row);
            }
            if (result.failure) {
                failure = result.failure;
                break;
            }
            const VpnWithStatus& candidate = round[i];
            ++count;
            // The lowest accepted delay is 1, so both -1 and 0 become an absent delay and the
            // server does not count as found.
            const std::optional<double> delay = presentDelay(result.delay, 1);
            // A server without a status gets a new one with speed 0 and status true even when its
            // test failed; the outcome shows in yourSpeed alone.
            const VpnStatus status =
                candidate.status
                    ? candidate.status->copyWith(
                          {.yourSpeed = delay, .updateDate = std::optional(m_records.now())})
                    : VpnStatus{.speed = 0,
                                .status = true,
                                .createDate = m_records.now(),
                                .yourSpeed = delay,
                                .id = candidate.vpn.id};
            statuses.push_back(status);
            if (delay) {
                found.push_back(VpnWithStatus{candidate.vpn, status, candidate.subscription,
                                              candidate.testSpeed});
            }
            log().fine("SpeedTest: " + candidate.vpn.id.value_or("") + " " +
                       endpoint(candidate.vpn) + " = " +
                       (delay ? delayText(static_cast<std::int64_t>(*delay)) : "N/A") + ", speed " +
                       std::to_string(status.speed));
        }
        // Stored before the rethrow, so the candidates ahead of the failing one keep their
        // results.
        m_records.storeRound(rows, statuses);
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    co_return found;
}

QCoro::Task<std::vector<ServerSearch::RoundResult>> ServerSearch::testRound(
    std::vector<VpnWithStatus> round, int httpGetTimeout, int siteCheckTimeout,
    std::size_t testedBefore, std::size_t maximumIterations) {
    // The counter lives as long as the object, so ids do not repeat across its searches: search-1,
    // search-2 and so on.
    const std::string coreId = "search-" + std::to_string(++m_rounds);
    auto starting = m_measurement.startMeasurementCore(coreId, round);
    // The answer decides only whether the core has to be stopped at the end; the servers are
    // tested either way.
    const bool shared = co_await std::move(starting);

    // Sized up front and never resized, since the running tests write into its elements through
    // references and pointers.
    std::vector<RoundResult> results(round.size());
    std::size_t finished = testedBefore;
    const auto testOne = [&](std::size_t i) -> QCoro::Task<void> {
        const Vpn& vpn = round[i].vpn;
        try {
            auto testing = m_serverTest.speedTest(vpn, siteCheckTimeout, httpGetTimeout,
                                                  fallbackSite(), &results[i].row);
            const ServerTestOutcome outcome = co_await std::move(testing);
            results[i].delay = outcome.delay;
        } catch (...) {
            // Kept per candidate instead of thrown, so that one error does not end the awaiting
            // below while other tests still use this frame's locals.
            results[i].failure = std::current_exception();
        }
        ++finished;
        // Counts tests in the order they end, not in list order. With a maximum of 10 the 11th
        // would give 110 percent, which the ceiling holds at 100.
        m_run.change({.progress = percentage(finished, maximumIterations, 100),
                      .testLog = "count: " + std::to_string(finished) + " - " + endpoint(vpn) +
                                 " - " + vpn.countryName()});
    };
    // Tasks start at once: every candidate of the round is tested at the same time.
    std::vector<QCoro::Task<void>> running;
    running.reserve(round.size());
    for (std::size_t i = 0; i < round.size(); ++i) {
        running.push_back(testOne(i));
    }
    // All tasks must be done before the core is stopped and before round, results and testOne go
    // out of scope.
    for (auto& task : running) {
        co_await std::move(task);
    }
    if (shared) {
        auto stopping = m_measurement.stopMeasurementCore(coreId);
        co_await std::move(stopping);
    }
    co_return results;
}
