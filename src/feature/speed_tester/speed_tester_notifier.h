#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/async/async_mutex.h"
#include "base/state/state_notifier.h"
#include "core/model/domain.h"
#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "core/repository/dao/vpn_with_status.h"
#include "core/syncing/best_server_search.h"
#include "feature/speed_tester/by_pass_route.h"
#include "feature/speed_tester/run_signals.h"
#include "feature/speed_tester/server_measurement.h"
#include "feature/speed_tester/server_search.h"
#include "feature/speed_tester/server_test.h"
#include "feature/speed_tester/site_checker.h"
#include "feature/speed_tester/speed_test_records.h"
#include "feature/speed_tester/speed_tester_dependencies.h"
#include "feature/speed_tester/speed_tester_state.h"

// Tests servers and finds the fastest, and holds what the screens show of it. The jobs are its
// parts: `ServerMeasurement` (TCP connect, a delay through the core), `SiteChecker`, `ServerTest`
// (the whole test of one server), `ServerSearch` (the N fastest of every server), `ByPassRoute`
// (candidates around the tunnel while connected) and `SpeedTestRecords` (statuses, test rows,
// deletions). This class runs them: the choice for a connect request, the best-server search by
// hand or automatically, the test of every server, the test of the user's own servers.
//
// Runs over many servers exclude each other through one lock, single-server tests through a
// second. Every run resets its flags on every path, also when a step throws, so a failed run never
// leaves the tester looking busy. `started` is every run's stop signal.
//
// Made with std::make_shared: a running operation keeps the notifier, and with it its parts, alive
// until it ends.
class SpeedTesterNotifier final : public StateNotifier<SpeedTesterState>,
                                  public BestServerSearch,
                                  public std::enable_shared_from_this<SpeedTesterNotifier> {
public:
    using Dependencies = SpeedTesterDependencies;

    // The automatic search waits this long after the last one.
    static constexpr std::chrono::seconds searchInterval{23100};
    static constexpr int connectPathCandidates = 15;

    explicit SpeedTesterNotifier(Dependencies dependencies);
    ~SpeedTesterNotifier() override;
    Q_DISABLE_COPY_MOVE(SpeedTesterNotifier)

    // --- One server ---

    // The TCP connect time in ms, or -1.
    QCoro::Task<std::int64_t> socketConnectTime(std::string address, std::int64_t port);
    QCoro::Task<Measured> hostDomainReachability(std::string site, int maximumRetries, int depth,
                                                 int timeoutSeconds, Vpn vpn);
    QCoro::Task<SiteCheck> checkUserSitesAccessibility(int timeoutSeconds,
                                                       std::vector<Domain> sites, Vpn vpn);
    // Records the findings in the server's test row.
    QCoro::Task<ServerTestOutcome> speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                             int delayTimeoutSeconds, Domain fallback);
    // The row with its new status, under the single-server lock. The status's `yourSpeed` is the
    // delay in ms; its `speed` stays the row's speed figure, which a delay never replaces (the
    // lists show a figure there as a speed). `myOwnVpn`: the user's own server, which has no speed
    // figure, so a figure stored for it is cleared.
    QCoro::Task<VpnWithStatus> testVPNServerDownloadSpeed(VpnWithStatus row, Domain fallback,
                                                          int httpGetSiteCheckerTimeout = 3,
                                                          int httpGetTimeout = 1,
                                                          bool myOwnVpn = false,
                                                          bool updatedDatabase = true);
    void stopSpeedTester();
    void clearBestServers();

    // --- Many servers ---

    // The server for a connect request: the current one when it passes, else the fastest found.
    QCoro::Task<std::optional<VpnWithStatus>> getFastestVPN(std::optional<VpnWithStatus> current,
                                                            bool connected);
    // A manual search always runs unless a run is going on; an automatic one only when due.
    // Errors reach the caller.
    QCoro::Task<void> findBestServers(bool manual, std::optional<bool> vpnConnectionStatusState);
    // The automatic search, as the server-list sync starts it.
    QCoro::Task<void> findBestServers() override;
    QCoro::Task<void> runSpeedTester(SpeedTestMode mode = SpeedTestMode::tcp);
    // Tests the user's own servers (of one subscription when given) and stores their delays;
    // when the settings ask for it, deletes the subscription's servers that failed a test the
    // core really ran, unless no server of the run passed.
    QCoro::Task<void> sortYourServersBySpeed(std::string clientId,
                                             std::optional<Model::Subscription> subscription);

private:
    void change(SpeedTesterState::Changes changes);

    Dependencies m_dependencies;
    RunSignals m_run;
    SpeedTestRecords m_records;
    ServerMeasurement m_measurement;
    SiteChecker m_siteChecker;
    ServerTest m_serverTest;
    ByPassRoute m_byPass;
    ServerSearch m_search;
    // Whole-list runs; single-server tests.
    AsyncMutex m_mutex;
    AsyncMutex m_mutexManualTestSpeed;
};
