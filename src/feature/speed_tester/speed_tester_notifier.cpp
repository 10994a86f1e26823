/*
 * Drives server tests as coroutines and publishes their progress through one state object, whose
 * started flag is also the stop signal that the loops here read again before each server.
 * Single-server calls pass their arguments to the member parts, while the list runs raise started,
 * measure, store delays through the records part and lower the flags again. An exception inside a
 * run is caught into a local exception_ptr, so the flags are settled first and the caller still
 * receives the error. Operations hold a shared pointer to the notifier across their suspensions,
 * so it must be owned by a shared_ptr before they are called.
 */
#include "feature/speed_tester/speed_tester_notifier.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <random>
#include <utility>

#include "base/async/spawn_guarded.h"
#include "core/network/tcp_connect.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "feature/settings/settings_preferences.h"
#include "feature/speed_tester/speed_test_figures.h"
#include "feature/speed_tester/speed_test_log.h"
#include "feature/speed_tester/vpn_list_order.h"

using SpeedTestFigures::fallbackSite;
using SpeedTestFigures::percentage;
using SpeedTestFigures::presentDelay;
using SpeedTestLog::delayText;
using SpeedTestLog::endpoint;
using SpeedTestLog::log;

namespace {

// Ascending by delay, so 120, 80, 80 becomes 80, 80, 120 and the two equal rows keep the order in
// which they were found. Each row must carry a status, because the comparison dereferences it.
void sortByMeasuredDelay(std::vector<VpnWithStatus>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const VpnWithStatus& a, const VpnWithStatus& b) {
        return a.status->yourSpeed.value_or(0) < b.status->yourSpeed.value_or(0);
    });
}

// Keeps the final progress visible for three seconds before the reset. The reset works on a raw
// pointer to the notifier, so the shared pointer is held until it has run. Until then started
// stays true, unless stopSpeedTester clears it, and both runSpeedTester and findBestServers turn
// new calls away.
QCoro::Task<void> endRunLater(std::shared_ptr<SpeedTesterNotifier> notifier, Clock& clock,
                              std::function<void()> reset) {
    QCoro::Task<bool> sleeping = clock.sleepFor(std::chrono::seconds(3));
    co_await sleeping;
    reset();
    notifier.reset();
}

// Fills in just the TCP connect and the random draw when the caller left them empty; the other
// dependencies pass through as given.
SpeedTesterDependencies withDefaults(SpeedTesterDependencies dependencies) {
    if (!dependencies.connectTcp) {
        dependencies.connectTcp = TcpConnect::opens;
    }
    if (!dependencies.drawIndex) {
        // The generator sits behind a shared pointer so that copies of this function continue one
        // random sequence. With the generator held by value, each copy would repeat the same
        // draws.
        dependencies.drawIndex = [generator = std::make_shared<std::mt19937_64>(
                                      std::random_device{}())](std::size_t bound) {
            // The distribution includes both ends, hence bound - 1: a bound of 10 draws 0 to 9. A
            // bound of 0 would wrap around to the largest size_t, so callers must pass at least 1.
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*generator);
        };
    }
    return dependencies;
}

}  // namespace

// Members are initialized in the order the class declares them, and later parts are built from
// earlier ones: the site checker needs the measurement and the run signals, and the search needs
// nearly everything. Keep that order when adding a part. The two run signals capture this, which
// lets a part read the stop flag and publish changes without knowing this class.
SpeedTesterNotifier::SpeedTesterNotifier(Dependencies dependencies)
    : StateNotifier(SpeedTesterState{}),
      m_dependencies(withDefaults(std::move(dependencies))),
      m_run{.started = [this] { return state().started; },
            .change = [this](SpeedTesterState::Changes changes) { change(std::move(changes)); }},
      m_records(m_dependencies),
      m_measurement(m_dependencies),
      m_siteChecker(m_measurement, m_run),
      m_serverTest(m_dependencies, m_measurement, m_siteChecker, m_records),
      m_byPass(m_dependencies),
      m_search(m_dependencies, m_run, m_measurement, m_serverTest, m_byPass, m_records) {}

SpeedTesterNotifier::~SpeedTesterNotifier() = default;

// --- One server ---

QCoro::Task<std::int64_t> SpeedTesterNotifier::socketConnectTime(std::string address,
                                                                 std::int64_t port) {
    // The coroutine frame owns this reference while it is suspended, so m_measurement outlives the
    // await even if the caller drops the notifier. On an object without a shared_ptr owner the
    // call throws std::bad_weak_ptr.
    const auto self = shared_from_this();
    auto connecting = m_measurement.socketConnectTime(std::move(address), port);
    co_return co_await std::move(connecting);
}

QCoro::Task<Measured> SpeedTesterNotifier::hostDomainReachability(std::string site,
                                                                  int maximumRetries, int depth,
                                                                  int timeoutSeconds, Vpn vpn) {
    const auto self = shared_from_this();
    auto reaching = m_siteChecker.hostDomainReachability(std::move(site), maximumRetries, depth,
                                                         timeoutSeconds, std::move(vpn));
    co_return co_await std::move(reaching);
}

QCoro::Task<SiteCheck> SpeedTesterNotifier::checkUserSitesAccessibility(int timeoutSeconds,
                                                                        std::vector<Domain> sites,
                                                                        Vpn vpn) {
    const auto self = shared_from_this();
    auto checking =
        m_siteChecker.checkUserSitesAccessibility(timeoutSeconds, std::move(sites), std::move(vpn));
    co_return co_await std::move(checking);
}

// Takes no lock itself, unlike testVPNServerDownloadSpeed, which wraps the same test in the
// single-server lock.
QCoro::Task<ServerTestOutcome> SpeedTesterNotifier::speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                                              int delayTimeoutSeconds,
                                                              Domain fallback) {
    const auto self = shared_from_this();
    auto testing = m_serverTest.speedTest(std::move(vpn), siteCheckTimeoutSeconds,
                                          delayTimeoutSeconds, std::move(fallback));
    co_return co_await std::move(testing);
}

// Waits for its turn, runs the whole test, then builds a new status around the measured delay and
// returns the row with it.
QCoro::Task<VpnWithStatus> SpeedTesterNotifier::testVPNServerDownloadSpeed(
    VpnWithStatus row, Domain fallback, int httpGetSiteCheckerTimeout, int httpGetTimeout,
    bool myOwnVpn, bool updatedDatabase) {
    const auto self = shared_from_this();
    auto locking = m_mutexManualTestSpeed.lock();
    // The guard lives until the coroutine ends, so storing the status is also covered by the lock.
    const AsyncMutex::Guard guard = co_await locking;
    auto testing =
        m_serverTest.speedTest(row.vpn, httpGetSiteCheckerTimeout, httpGetTimeout, fallback);
    const ServerTestOutcome outcome = co_await std::move(testing);
    const std::optional<double> delay = presentDelay(outcome.delay, 1);
    // The old figure is passed on explicitly: a row with speed 12.5 keeps 12.5 whatever the delay
    // is. The user's own server, or a row without a status, gets 0.
    const double figure = myOwnVpn || !row.status ? 0 : row.status->speed;
    // An existing status is copied with three fields changed, so its status flag is not touched by
    // the outcome. A row without one gets a new status tied to the server's id, with the flag set
    // to true.
    const VpnStatus status =
        row.status ? row.status->copyWith({.speed = figure,
                                           .yourSpeed = delay,
                                           .updateDate = std::optional(m_records.now())})
                   : VpnStatus{.speed = figure,
                               .status = true,
                               .createDate = m_records.now(),
                               .yourSpeed = delay,
                               .id = row.vpn.id};
    // When this is false, the new status exists just in the returned row, which is how
    // getFastestVPN tries the current server.
    if (updatedDatabase) {
        m_records.storeStatus(status);
    }
    row.status = status;
    co_return row;
}

// This is a request, not an abort: a loop notices it before its next server, so the test in
// progress still finishes. Progress is left for the run to clear when it ends.
void SpeedTesterNotifier::stopSpeedTester() {
    change({.started = false, .startClicked = std::optional(false), .testLog = std::nullopt});
}

void SpeedTesterNotifier::clearBestServers() {
    change({.bestVPNServers = std::nullopt});
}

// Tries the current server first and searches only if that one is absent or fails, which spares a
// connect request the full search in the usual case. An empty result means that neither way gave a
// server.
QCoro::Task<std::optional<VpnWithStatus>> SpeedTesterNotifier::getFastestVPN(
    std::optional<VpnWithStatus> current, bool connected) {
    const auto self = shared_from_this();
    m_search.setVpnConnectionStatusState(connected);
    change({.started = true, .progress = 1, .startClicked = std::optional(true)});
    std::exception_ptr failure;
    std::optional<VpnWithStatus> chosen;
    try {
        if (current) {
            change({.testLog =
                        "current: " + endpoint(current->vpn) + " - " + current->vpn.countryName()});
            const SettingsState settings = m_dependencies.settings();
            // The two false arguments mean that this is not treated as the user's own server and
            // that the result is not stored.
            auto testing = testVPNServerDownloadSpeed(*current, fallbackSite(),
                                                      settings.httpSiteCheckerTimeout(),
                                                      settings.httpGetTimeout(), false, false);
            const VpnWithStatus tested = co_await std::move(testing);
            // An empty delay and a delay of 0 both count as failure. A current server with a delay
            // of 95 is returned at once, without a search.
            if (tested.status && tested.status->yourSpeed.value_or(0) > 0) {
                chosen = tested;
            }
        }
        if (!chosen) {
            // The reset comes after the current server has been ruled out, so a passing one leaves
            // the stored records as they were.
            m_records.resetYourSpeedAndTests();
            auto searching = m_search.getNBestServers(connectPathCandidates);
            std::vector<VpnWithStatus> found = co_await std::move(searching);
            sortByMeasuredDelay(found);
            // The list is sorted by now, so its front has the lowest delay. An empty list leaves
            // the choice empty instead of reading a front that does not exist.
            if (!found.empty()) {
                chosen = found.front();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, because the catch block above only saves the
    // exception.
    change({.started = false,
            .progress = std::nullopt,
            .startClicked = std::optional(false),
            .testLog = std::nullopt});
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return chosen;
}

// Passes no connection state, which the other overload takes as not connected.
QCoro::Task<void> SpeedTesterNotifier::findBestServers() {
    auto searching = findBestServers(false, std::nullopt);
    co_await std::move(searching);
}

QCoro::Task<void> SpeedTesterNotifier::findBestServers(
    bool manual, std::optional<bool> vpnConnectionStatusState) {
    const auto self = shared_from_this();
    // Set before the early returns, so even a call that starts no search updates this value.
    m_search.setVpnConnectionStatusState(vpnConnectionStatusState.value_or(false));
    if (state().started) {
        co_return;
    }
    const auto& preferences = *m_dependencies.preferences;
    const auto last = preferences.getLastDownloadSpeedTesterDate();
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(searchInterval);
    // Both sides are in milliseconds: 23100 seconds become 23,100,000. With a last search at
    // 1,000,000, the next is due from 24,100,001, as the comparison is strict. Without a stored
    // date it is due at once.
    const bool due = !last || m_dependencies.clock->nowMilliseconds() > *last + interval.count();
    // All three must hold: the setting is on, the interval has passed and the showcase check for 1
    // returns true. A manual search skips them all.
    const bool automatic =
        SettingsPreferences::get<SettingsPreferences::Field::fastestServersAutomatically>(
            preferences) &&
        due && preferences.isShowcaseTutorialShown(1);
    if (!manual && !automatic) {
        co_return;
    }
    auto locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    change({.started = true, .progress = 1, .fastVPNClicked = std::optional(true)});
    std::exception_ptr failure;
    std::vector<VpnWithStatus> found;
    try {
        m_records.resetYourSpeedAndTests();
        auto searching =
            m_search.getNBestServers(m_dependencies.settings().minimumIterationForSpeedTester());
        found = co_await std::move(searching);
    } catch (...) {
        failure = std::current_exception();
    }
    // The date is also written after a failure, so the automatic search waits a full interval
    // before it tries again. A manual search restarts that interval too.
    m_dependencies.preferences->setLastDownloadSpeedTesterDate(
        m_dependencies.clock->nowMilliseconds());
    guard.unlock();
    // The result list is not among these changes, so after a failed search the previous result
    // stays in the state.
    SpeedTesterState::Changes finished{.started = false,
                                       .progress = std::nullopt,
                                       .fastVPNClicked = std::optional(false),
                                       .testLog = std::nullopt};
    if (!failure) {
        sortByMeasuredDelay(found);
        // A new result opens the fast-servers dialog again.
        if (m_dependencies.fastServersDialogShown) {
            m_dependencies.fastServersDialogShown->isShown = false;
        }
        // A search that found nothing stores an empty list, which differs from the unset value
        // that clearBestServers leaves.
        finished.bestVPNServers = std::optional(std::move(found));
    }
    change(std::move(finished));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> SpeedTesterNotifier::runSpeedTester(SpeedTestMode mode) {
    const auto self = shared_from_this();
    if (state().started) {
        co_return;
    }
    auto locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    // Written at the start, so a run that is stopped or fails counts as well.
    m_dependencies.preferences->setLastSpeedTesterDate(m_dependencies.clock->nowMilliseconds());
    change({.started = true});
    std::exception_ptr failure;
    try {
        const auto servers =
            m_dependencies.database->vpnDao().watchActiveVpnsWithYourStatus().fetch();
        // A tenth of the list is the chunk size: 57 servers give 11 chunks of 5 and one of 2, and
        // the first 12 tests take one server from each. Below 10 servers the division gives 0,
        // which makes one shuffled chunk.
        const auto ordered = VpnListOrder::chunkAndShuffleVpnList(servers, servers.size() / 10,
                                                                  m_dependencies.drawIndex);
        // Each server's delay is replaced as it is measured: a run stopped half-way keeps the
        // figures of the servers it did not reach.
        const SettingsState settings = m_dependencies.settings();
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            if (!state().started) {
                break;
            }
            const VpnWithStatus& row = ordered[j];
            // Counts the server about to be measured, so progress moves before the wait for its
            // result.
            change({.progress = percentage(j + 1, ordered.size(), 100)});
            std::int64_t measured = -1;
            if (mode == SpeedTestMode::ping) {
                auto measuring =
                    m_measurement.measureVPNSpeed(settings.httpGetTimeout(), row.vpn, std::nullopt);
                measured = (co_await std::move(measuring)).delay;
                log().fine("SpeedTest-Ping: " + endpoint(row.vpn) + " speed " +
                           std::to_string(row.status ? row.status->speed : 0));
            } else if (mode == SpeedTestMode::tcp) {
                auto connecting = m_measurement.socketConnectTime(row.vpn.ip, row.vpn.port);
                measured = co_await std::move(connecting);
            } else {
                auto testing = m_serverTest.speedTest(row.vpn, settings.httpSiteCheckerTimeout(),
                                                      settings.httpGetTimeout(), fallbackSite());
                measured = (co_await std::move(testing)).delay;
            }
            const std::optional<double> delay = presentDelay(measured, 0);
            // The flag and the delay are stored together: a delay of 140 marks the server as
            // working, while an empty delay or 0 marks it as failed.
            const bool passed = delay && *delay > 0;
            m_records.storeStatus(row.status
                                      ? row.status->copyWith({.status = passed, .yourSpeed = delay})
                                      : VpnStatus{.speed = 0,
                                                  .status = passed,
                                                  .createDate = m_records.now(),
                                                  .yourSpeed = delay,
                                                  .id = row.vpn.id});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    guard.unlock();
    // Started without waiting, so the caller gets its result or error now and the flags fall
    // later. It receives its own shared pointer because this coroutine's reference ends first. It
    // sits after the catch block, so a failed run is reset as well.
    spawnGuarded(endRunLater(shared_from_this(), *m_dependencies.clock,
                             [this] { change({.started = false, .progress = std::nullopt}); }));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// A call made while another run holds the list lock waits for its turn instead of returning.
// Servers are tested in the order of the query, without the shuffling of runSpeedTester.
QCoro::Task<void> SpeedTesterNotifier::sortYourServersBySpeed(
    std::string clientId, std::optional<Model::Subscription> subscription) {
    const auto self = shared_from_this();
    auto locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    change({.started = true, .progress = 1, .yourVPNClicked = std::optional(true)});
    std::exception_ptr failure;
    try {
        // As in a run over every server, a stopped one keeps the delays it did not replace.
        Database& database = *m_dependencies.database;
        const auto rows =
            database.vpnDao()
                .watchYourVpnsWithStatus(
                    clientId, {.subscription = subscription ? subscription->id : std::nullopt})
                .fetch();
        const SettingsState settings = m_dependencies.settings();
        // Only a server that the core really tested and found failing may go, and only when the
        // run shows that testing works at all: an offline machine fails every server.
        std::vector<std::string> failedIds;
        bool anyPassed = false;
        // Counts from 1 because the number goes straight into the progress and the log line; the
        // row index is one less.
        for (std::size_t count = 1; count <= rows.size(); ++count) {
            if (!state().started) {
                break;
            }
            const VpnWithStatus& row = rows[count - 1];
            change({.progress = percentage(count, rows.size(), 99)});
            // A server whose subscription is excluded from speed checks keeps its stored status,
            // and it neither counts as passed nor becomes a candidate for deletion. Servers
            // without a subscription are tested.
            if (row.subscription && !row.subscription->isSpeedChecked) {
                continue;
            }
            change({.testLog = "count: " + std::to_string(count) + " - " + endpoint(row.vpn) +
                               " - " + row.vpn.countryName()});
            auto testing = m_serverTest.speedTest(row.vpn, settings.httpSiteCheckerTimeout(),
                                                  settings.httpGetTimeout(), fallbackSite());
            const ServerTestOutcome outcome = co_await std::move(testing);
            const std::optional<double> delay = presentDelay(outcome.delay, 1);
            m_records.storeStatus(
                row.status ? row.status->copyWith({.speed = 0.0,
                                                   .yourSpeed = delay,
                                                   .updateDate = std::optional(m_records.now())})
                           : VpnStatus{.speed = 0,
                                       .status = true,
                                       .createDate = m_records.now(),
                                       .yourSpeed = delay,
                                       .id = row.vpn.id});
            log().fine("SpeedTest-Yours: " + row.vpn.id.value_or("") + " " + endpoint(row.vpn) +
                       " = " + delayText(outcome.delay));
            if (delay) {
                // Without a given subscription nothing is collected, so a run over all of the
                // user's servers never deletes. An id is needed too, since deletion goes by id.
                anyPassed = true;
            } else if (outcome.decidedByTheCore &&
                       settings.deleteVPNsFromSubscriptionWithoutSpeed() && subscription &&
                       row.vpn.id) {
                failedIds.push_back(*row.vpn.id);
            }
        }
        // Deletion waits for the end because a later server may be the first to pass. If 2 of 5
        // fail in the core and another passes, those 2 go; if all 5 fail, none does. A stopped run
        // decides from the servers it reached.
        if (anyPassed) {
            m_records.deleteServers(failedIds);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The flags fall while the lock is still held, so this reset cannot overwrite the started flag
    // of a run that was waiting for the lock.
    change({.started = false,
            .progress = std::nullopt,
            .yourVPNClicked = std::optional(false),
            .testLog = std::nullopt});
    guard.unlock();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Applies the changes to the state as it is at this moment, so values that a part published during
// an await are kept.
void SpeedTesterNotifier::change(SpeedTesterState::Changes changes) {
    setState(state().copyWith(std::move(changes)));
}
