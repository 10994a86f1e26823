#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/vpn_test_speed.h"
#include "core/repository/dao/vpn_with_status.h"
#include "feature/speed_tester/by_pass_route.h"
#include "feature/speed_tester/run_signals.h"
#include "feature/speed_tester/server_measurement.h"
#include "feature/speed_tester/server_test.h"
#include "feature/speed_tester/speed_test_records.h"

// The search for the N fastest servers among every active one, for the best-server list and the
// connect path. Candidates come in the order of `VpnListOrder` and are tested in rounds, all of a
// round at the same time through one measurement core; a search stops once more than N were tested
// and one passed, or more than the maximum were tested. While connected (the flag of the last
// request), the candidates are routed around the tunnel for the search and back afterwards, also
// when it fails.
class ServerSearch final {
public:
    // The parts, the dependencies and the signals outlive the search (the notifier owns all of
    // them).
    ServerSearch(const SpeedTesterDependencies& dependencies, const RunSignals& run,
                 ServerMeasurement& measurement, ServerTest& serverTest, ByPassRoute& byPass,
                 SpeedTestRecords& records);
    Q_DISABLE_COPY_MOVE(ServerSearch)

    // The connected flag of the last search request, which routes the next searches' candidates.
    void setVpnConnectionStatusState(bool connected) { m_vpnConnectionStatusState = connected; }

    // Every active server, in test order.
    std::vector<VpnWithStatus> fetchVPNsForSpeedTest() const;
    // With the settings' time-outs, then twice with longer ones over the servers that took a TCP
    // connection, until one passes.
    QCoro::Task<std::vector<VpnWithStatus>> getNBestServers(int n);
    // The passing candidates in test order, with their new statuses (stored as well).
    QCoro::Task<std::vector<VpnWithStatus>> tryNBestServers(int httpGetTimeout,
                                                            int siteCheckTimeout, int n,
                                                            int maximumIterations,
                                                            std::vector<VpnWithStatus> candidates);

private:
    // One candidate's test in a round: its delay, its test row, or what it threw.
    struct RoundResult {
        std::int64_t delay = -1;
        std::optional<VpnTestSpeed> row;
        std::exception_ptr failure;
    };

    QCoro::Task<std::vector<VpnWithStatus>> testCandidates(int httpGetTimeout, int siteCheckTimeout,
                                                           int n, int maximumIterations,
                                                           std::vector<VpnWithStatus> candidates);
    // Tests the servers at the same time; the progress counts on from `testedBefore`.
    QCoro::Task<std::vector<RoundResult>> testRound(std::vector<VpnWithStatus> round,
                                                    int httpGetTimeout, int siteCheckTimeout,
                                                    std::size_t testedBefore,
                                                    std::size_t maximumIterations);

    const SpeedTesterDependencies& m_dependencies;
    const RunSignals& m_run;
    ServerMeasurement& m_measurement;
    ServerTest& m_serverTest;
    ByPassRoute& m_byPass;
    SpeedTestRecords& m_records;
    bool m_vpnConnectionStatusState = false;
    // Rounds so far, which name their measurement cores.
    std::uint64_t m_rounds = 0;
};
