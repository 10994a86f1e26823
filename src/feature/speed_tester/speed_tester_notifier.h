#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/async/async_mutex.h"
#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/model/domain.h"
#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "core/repository/dao/vpn_with_status.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/crash_reporter.h"
#include "core/syncing/best_server_search.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/settings/settings_state.h"
#include "feature/speed_tester/speed_tester_state.h"
#include "feature/speed_tester/vpn_list_order.h"
#include "shared_channel/measurement_result.h"
#include "shared_channel/response_command.h"
#include "shared_channel/variable.h"
#include "shared_channel/vpn_channel.h"

struct FastServersDialogShown;

// Tests servers and finds the fastest: the TCP connect time, the delay of a request made through
// the native core with the server's own configuration, the check sites, and the runs over many
// servers built on them (the choice for a connect request, the best-server search by hand or
// automatically, the test of every server, the test of the user's own servers).
//
// Runs over many servers exclude each other through one lock, single-server tests through a
// second. Every run resets its flags on every path, also when a step throws, so a failed run never
// leaves the tester looking busy. While a connection is up, a search routes the candidates'
// addresses around the tunnel and restores the plain configuration afterwards, also on failure.
//
// Made with std::make_shared: a running test keeps the notifier alive until it ends.
class SpeedTesterNotifier final : public StateNotifier<SpeedTesterState>,
                                  public BestServerSearch,
                                  public std::enable_shared_from_this<SpeedTesterNotifier> {
public:
    // The automatic search waits this long after the last one.
    static constexpr std::chrono::seconds searchInterval{23100};
    // The core answers a measurement within its time-out; this is the allowance for the answer.
    static constexpr std::chrono::milliseconds answerAllowance{500};
    static constexpr std::chrono::seconds byPassAnswerTimeout{5};
    static constexpr int connectPathCandidates = 15;

    struct Dependencies {
        std::shared_ptr<Database> database;
        std::shared_ptr<SharedPreferencesRepository> preferences;
        // The settings record of the moment (edits count before they are saved).
        std::function<SettingsState()> settings;
        std::shared_ptr<VpnChannel> channel;
        std::shared_ptr<GeoDatRepository> geoData;
        // The web socket's uses here: measurement answers, and the by-pass variable with its
        // acknowledgement.
        std::function<Subscription(std::function<void(const ResponseCommand&)>)>
            listenToResponseCommand;
        std::function<void(const Json& variable)> sendVariable;
        std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
        // Not given: failed measurements are only logged.
        std::shared_ptr<CrashReporter> crashReporter;
        // Opens and closes one TCP connection; false when it fails or the time-out passes. Not
        // given: a real socket.
        std::function<QCoro::Task<bool>(std::string host, std::uint16_t port,
                                        std::chrono::milliseconds timeout)>
            connectTcp;
        Clock* clock = &Clock::system();
        // A uniformly random index below the bound; not given: a seeded generator.
        VpnListOrder::DrawIndex drawIndex;
        // Cleared just before a search publishes its result, so that the result opens the
        // fast-servers dialog; not given: no dialog follows the search.
        std::shared_ptr<FastServersDialogShown> fastServersDialogShown;
    };

    explicit SpeedTesterNotifier(Dependencies dependencies);
    ~SpeedTesterNotifier() override;
    Q_DISABLE_COPY_MOVE(SpeedTesterNotifier)

    // The measurement id: protocol name, address, ":", port, "-" and the URL's host.
    static std::string measurementId(const Vpn& vpn, const std::optional<std::string>& url);

    // --- One server ---

    // The TCP connect time in ms, or -1.
    QCoro::Task<std::int64_t> socketConnectTime(std::string address, std::int64_t port);
    QCoro::Task<MeasurementResult> hostDomainReachability(std::string site, int maximumRetries,
                                                          int depth, int timeoutSeconds, Vpn vpn);
    // (delay, findings); the delay of the first failing site, else of the last site.
    QCoro::Task<std::pair<std::int64_t, std::string>> checkUserSitesAccessibility(
        int timeoutSeconds, std::vector<Domain> sites, Vpn vpn);
    // The delay in ms, or -1; records the findings in the server's test row.
    QCoro::Task<std::int64_t> speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                        int delayTimeoutSeconds, Domain fallback);
    // The row with its new status, under the single-server lock.
    QCoro::Task<VpnWithStatus> testVPNServerDownloadSpeed(VpnWithStatus row, Domain fallback,
                                                          int httpGetSiteCheckerTimeout = 3,
                                                          int httpGetTimeout = 1,
                                                          bool myOwnVpn = false,
                                                          bool updatedDatabase = true);
    void stopSpeedTester();
    void clearBestServers();

    // --- Many servers ---

    std::vector<VpnWithStatus> fetchVPNsForSpeedTest() const;
    std::vector<VpnWithStatus> chunkAndShuffleVpnList(const std::vector<VpnWithStatus>& list,
                                                      std::size_t size) const;
    QCoro::Task<std::vector<VpnWithStatus>> tryNBestServers(int httpGetTimeout,
                                                            int siteCheckTimeout, int n,
                                                            int maximumIterations,
                                                            std::vector<VpnWithStatus> candidates);
    QCoro::Task<std::vector<VpnWithStatus>> getNBestServers(int n);
    // The server for a connect request: the current one when it passes, else the fastest found.
    QCoro::Task<std::optional<VpnWithStatus>> getFastestVPN(std::optional<VpnWithStatus> current,
                                                            bool connected);
    // A manual search always runs unless a run is going on; an automatic one only when due.
    // Errors reach the caller.
    QCoro::Task<void> findBestServers(bool manual, std::optional<bool> vpnConnectionStatusState);
    // The automatic search, as the server-list sync starts it.
    QCoro::Task<void> findBestServers() override;
    QCoro::Task<void> runSpeedTester(SpeedTestMode mode = SpeedTestMode::tcp);
    // Tests the user's own servers (of one subscription when given) and, when the settings ask
    // for it, deletes the subscription's servers that failed a test the core really ran, unless
    // no server of the run passed.
    QCoro::Task<void> sortYourServersBySpeed(std::string clientId,
                                             std::optional<Model::Subscription> subscription);

private:
    // A measurement's result and whether the core ran it at all (it refuses what it cannot
    // carry, and a missing core or a platform failure starts nothing).
    struct Measured {
        MeasurementResult result;
        bool ran = false;
    };
    struct SiteCheck {
        std::int64_t delay = -1;
        std::string findings;
        bool ran = true;  // false: the failing site was never measured by the core
    };
    struct SpeedTestOutcome {
        std::int64_t delay = -1;
        bool decidedByTheCore = true;  // false: the failing step was never run by the core
    };

    QCoro::Task<Measured> measureVPNSpeed(int timeoutSeconds, Vpn vpn,
                                          std::optional<std::string> url);
    QCoro::Task<Measured> measureOutboundDelayAndBodySize(std::string configuration, std::string id,
                                                          int timeoutSeconds, std::string url);
    QCoro::Task<Measured> reachSite(std::string site, int maximumRetries, int depth,
                                    int timeoutSeconds, Vpn vpn);
    QCoro::Task<SiteCheck> checkSites(int timeoutSeconds, std::vector<Domain> sites, Vpn vpn);
    // The test row goes to `heldRow` when given, else it is stored.
    QCoro::Task<SpeedTestOutcome> runSpeedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                               int delayTimeoutSeconds, Domain fallback,
                                               std::optional<VpnTestSpeed>* heldRow = nullptr);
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
    // Asks the core host for one core that carries the servers' measurements; false when there
    // is none (each measurement then starts its own).
    QCoro::Task<bool> startMeasurementCore(std::string id, std::vector<VpnWithStatus> servers);
    QCoro::Task<void> stopMeasurementCore(std::string id);
    // The core configuration of the server's measurements; nothing when it cannot be built.
    std::optional<std::string> coreConfiguration(const Vpn& vpn,
                                                 const GeoCountryRules& rules) const;
    QCoro::Task<void> searchBestServers();

    // The by-pass of the candidates' addresses while connected.
    std::optional<VpnConfig> connectedVpnConfig(const SettingsState& settings,
                                                const GeoCountryRules& rules) const;
    QCoro::Task<void> activateByPass(std::vector<std::string> addresses);
    QCoro::Task<void> deactivateByPass();
    QCoro::Task<void> changeConnectedVpnConfig(std::string configuration);

    void reportFailure(const std::string& message);
    void resetYourSpeedAndTests(bool alsoTests);
    void storeStatus(const VpnStatus& status);
    DateTime now() const;
    void change(SpeedTesterState::Changes changes);

    Dependencies m_dependencies;
    Clock& m_clock;
    // Whole-list runs; single-server tests.
    AsyncMutex m_mutex;
    AsyncMutex m_mutexManualTestSpeed;
    // The connected flag of the last search request.
    bool m_vpnConnectionStatusState = false;
    // Rounds of searches so far, which name their measurement cores.
    std::uint64_t m_rounds = 0;
};
