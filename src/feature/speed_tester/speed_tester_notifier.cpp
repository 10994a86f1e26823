#include "feature/speed_tester/speed_tester_notifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <random>

#include <QUrl>

#include "base/async/completer.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/assets/constants.h"
#include "core/model/enum_names.h"
#include "core/network/tcp_connect.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"
#include "core/utils/validator.h"
#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "shared_channel/channel_answers.h"
#include "shared_channel/channel_error.h"

namespace {

const Logger& log() {
    return Logger::get("SpeedTester");
}

// The value a listener delivers, or nothing once the wait has passed on the clock.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(Clock& clock, std::chrono::milliseconds wait,
                                          std::shared_ptr<Completer<std::optional<T>>> completer) {
    spawnGuarded([](Clock& timer, std::chrono::milliseconds duration,
                    std::weak_ptr<Completer<std::optional<T>>> pending) -> QCoro::Task<void> {
        QCoro::Task<bool> sleeping = timer.sleepFor(duration, pending);
        co_await sleeping;
        if (const auto waiting = pending.lock()) {
            waiting->complete(std::nullopt);
        }
    }(clock, wait, completer));
    auto future = completer->future();
    co_return co_await std::move(future);
}

int percentage(std::size_t part, std::size_t whole, int ceiling) {
    const auto value = std::lround(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
    return static_cast<int>(std::min<long>(value, ceiling));
}

std::optional<double> presentDelay(std::int64_t delay, std::int64_t lowest) {
    return delay >= lowest ? std::optional<double>(static_cast<double>(delay)) : std::nullopt;
}

void sortByYourSpeed(std::vector<VpnWithStatus>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const VpnWithStatus& a, const VpnWithStatus& b) {
        return a.status->yourSpeed.value_or(0) < b.status->yourSpeed.value_or(0);
    });
}

std::string endpoint(const Vpn& vpn) {
    return vpn.ip + ":" + std::to_string(vpn.port);
}

// A specification that does not read is left to the measurement, which reports it.
bool listensOnUdpOnly(const Vpn& vpn) {
    try {
        return VpnConfig::fromJson(vpn.config).runsOverUdp();
    } catch (const AppError&) {
        return false;
    }
}

std::string delayText(std::int64_t delay) {
    return std::to_string(delay) + " ms";
}

const Domain& fallbackSite() {
    return Constants::connectionTestUrl().front();
}

QCoro::Task<void> endRunLater(std::shared_ptr<SpeedTesterNotifier> notifier, Clock& clock,
                              std::function<void()> reset) {
    QCoro::Task<bool> sleeping = clock.sleepFor(std::chrono::seconds(3));
    co_await sleeping;
    reset();
    notifier.reset();
}

}  // namespace

SpeedTesterNotifier::SpeedTesterNotifier(Dependencies dependencies)
    : StateNotifier(SpeedTesterState{}),
      m_dependencies(std::move(dependencies)),
      m_clock(*m_dependencies.clock) {
    if (!m_dependencies.connectTcp) {
        m_dependencies.connectTcp = TcpConnect::opens;
    }
    if (!m_dependencies.drawIndex) {
        m_dependencies.drawIndex = [generator = std::make_shared<std::mt19937_64>(
                                        std::random_device{}())](std::size_t bound) {
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*generator);
        };
    }
}

SpeedTesterNotifier::~SpeedTesterNotifier() = default;

std::string SpeedTesterNotifier::measurementId(const Vpn& vpn,
                                               const std::optional<std::string>& url) {
    return std::string(enumName(vpn.protocol)) + vpn.ip + ":" + std::to_string(vpn.port) + "-" +
           Validator::extractDomain(url.value_or(""));
}

// --- One server ---

QCoro::Task<std::int64_t> SpeedTesterNotifier::socketConnectTime(std::string address,
                                                                 std::int64_t port) {
    if (port < 0 || port > 65535) {
        co_return -1;
    }
    const auto self = shared_from_this();
    const std::chrono::milliseconds timeout =
        std::chrono::seconds(m_dependencies.settings().socketTimeout());
    const auto started = m_clock.now();
    auto connecting =
        m_dependencies.connectTcp(std::move(address), static_cast<std::uint16_t>(port), timeout);
    const bool connected = co_await std::move(connecting);
    if (!connected) {
        co_return -1;
    }
    co_return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - started)
        .count();
}

QCoro::Task<SpeedTesterNotifier::Measured> SpeedTesterNotifier::measureVPNSpeed(
    int timeoutSeconds, Vpn vpn, std::optional<std::string> url) {
    const auto self = shared_from_this();
    const auto geoData = m_dependencies.geoData;
    auto loading = geoData->loadActiveCountryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    std::optional<std::string> configuration = coreConfiguration(vpn, rules);
    if (!configuration) {
        co_return Measured{};
    }
    std::string id = measurementId(vpn, url);
    auto measuring = measureOutboundDelayAndBodySize(std::move(*configuration), std::move(id),
                                                     timeoutSeconds, url.value_or(""));
    co_return co_await std::move(measuring);
}

std::optional<std::string> SpeedTesterNotifier::coreConfiguration(
    const Vpn& vpn, const GeoCountryRules& rules) const {
    try {
        VpnConfig config = VpnConfig::fromJson(vpn.config);
        config.prepare(m_dependencies.settings(), rules);
        config.initializeConfig();
        return config.configString();
    } catch (const AppError& error) {
        // One server whose specification cannot be built must not end a run over many.
        log().fine("SpeedTest: no configuration for " + endpoint(vpn) + ": " +
                   describeError(error));
        return std::nullopt;
    }
}

QCoro::Task<SpeedTesterNotifier::Measured> SpeedTesterNotifier::measureOutboundDelayAndBodySize(
    std::string configuration, std::string id, int timeoutSeconds, std::string url) {
    const auto self = shared_from_this();
    // Listening before the request: the core may answer before the call returns.
    auto answer = std::make_shared<Completer<std::optional<MeasurementResult>>>();
    const Subscription listening =
        m_dependencies.listenToResponseCommand([answer, id](const ResponseCommand& response) {
            if (response.type == ResponseCommandType::measurement && response.id == id) {
                answer->complete(MeasurementResult::fromEncodedString(response.result));
            }
        });
    QVariant accepted;
    try {
        const auto channel = m_dependencies.channel;
        std::string method = "measureOutboundDelayAndResponseSize";
        auto invocation =
            channel->invoke(std::move(method), {{"config", std::move(configuration)},
                                                {"url", url},
                                                {"timeout", std::to_string(timeoutSeconds)},
                                                {"id", id}});
        accepted = co_await std::move(invocation);
    } catch (const ChannelError& error) {
        const std::string message = error.what();
        reportFailure("Failed to start measureOutboundDelay: '" + message + "'.");
        co_return Measured{};
    }
    if (!ChannelAnswers::isTrue(accepted)) {
        co_return Measured{};
    }
    const std::chrono::milliseconds wait =
        std::chrono::seconds(std::max(0, timeoutSeconds)) + answerAllowance;
    auto waiting = awaitWithin(m_clock, wait, answer);
    const std::optional<MeasurementResult> result = co_await std::move(waiting);
    if (!result) {
        reportFailure("Failed measureOutboundDelay timeout: 'no answer within " +
                      std::to_string(wait.count()) + " ms'.");
        co_return Measured{.result = MeasurementResult::failed(), .ran = true};
    }
    co_return Measured{.result = *result, .ran = true};
}

QCoro::Task<SpeedTesterNotifier::Measured> SpeedTesterNotifier::reachSite(
    std::string site, int maximumRetries, int depth, int timeoutSeconds, Vpn vpn) {
    const auto self = shared_from_this();
    const std::string url =
        QUrl::fromUserInput(QString::fromStdString(site)).toString().toStdString();
    for (int attempt = depth;; ++attempt) {
        auto measuring = measureVPNSpeed(timeoutSeconds, vpn, url);
        const Measured measured = co_await std::move(measuring);
        if (measured.result.delay >= 0) {
            co_return measured;
        }
        if (attempt >= maximumRetries || !state().started) {
            co_return Measured{.result = MeasurementResult::failed(), .ran = measured.ran};
        }
    }
}

QCoro::Task<MeasurementResult> SpeedTesterNotifier::hostDomainReachability(
    std::string site, int maximumRetries, int depth, int timeoutSeconds, Vpn vpn) {
    auto reaching =
        reachSite(std::move(site), maximumRetries, depth, timeoutSeconds, std::move(vpn));
    const Measured measured = co_await std::move(reaching);
    co_return measured.result;
}

QCoro::Task<SpeedTesterNotifier::SiteCheck> SpeedTesterNotifier::checkSites(
    int timeoutSeconds, std::vector<Domain> sites, Vpn vpn) {
    const auto self = shared_from_this();
    const int maximumRetries = sites.size() <= 10 ? 1 : 2;
    // Tasks start at once: every site is measured at the same time.
    std::vector<QCoro::Task<Measured>> running;
    running.reserve(sites.size());
    for (const Domain& site : sites) {
        running.push_back(reachSite(site.domainName, maximumRetries, 0, timeoutSeconds, vpn));
    }
    std::vector<Measured> results;
    results.reserve(running.size());
    for (auto& task : running) {
        results.push_back(co_await std::move(task));
    }
    SiteCheck check{.delay = -1, .findings = "Site Checker passed!", .ran = true};
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const std::int64_t delay = results[i].result.delay;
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

QCoro::Task<std::pair<std::int64_t, std::string>> SpeedTesterNotifier::checkUserSitesAccessibility(
    int timeoutSeconds, std::vector<Domain> sites, Vpn vpn) {
    auto checking = checkSites(timeoutSeconds, std::move(sites), std::move(vpn));
    const SiteCheck check = co_await std::move(checking);
    co_return std::pair{check.delay, check.findings};
}

QCoro::Task<SpeedTesterNotifier::SpeedTestOutcome> SpeedTesterNotifier::runSpeedTest(
    Vpn vpn, int siteCheckTimeoutSeconds, int delayTimeoutSeconds, Domain fallback,
    std::optional<VpnTestSpeed>* heldRow) {
    const auto self = shared_from_this();
    Database& database = *m_dependencies.database;
    const auto keepRow = [&](const VpnTestSpeed& row) {
        if (heldRow) {
            *heldRow = row;
        } else {
            database.vpnTestSpeedDao().upsert(row);
        }
    };
    VpnTestSpeed row{.ip = vpn.ip, .port = vpn.port, .createDate = now(), .id = vpn.id};
    std::exception_ptr failure;
    SpeedTestOutcome outcome;
    try {
        if (listensOnUdpOnly(vpn)) {
            // An mKCP or QUIC server never accepts a TCP connection; the measurement decides.
            log().fine("SpeedTest-Telnet: " + endpoint(vpn) + " skipped for a UDP transport");
        } else {
            auto connecting = socketConnectTime(vpn.ip, vpn.port);
            const std::int64_t connectTime = co_await std::move(connecting);
            log().fine("SpeedTest-Telnet: " + endpoint(vpn) + " = " + delayText(connectTime));
            row.error = "Telnet: " + vpn.ip + " - " + delayText(connectTime);
            if (connectTime < 0) {
                keepRow(row);
                co_return SpeedTestOutcome{};
            }
        }
        row.telnet = true;

        const auto measureOne = [&](const std::string& url) -> QCoro::Task<Measured> {
            auto measuring = measureVPNSpeed(delayTimeoutSeconds, vpn, url);
            const Measured measured = co_await std::move(measuring);
            const std::string host = Validator::extractDomain(url);
            log().fine("SpeedTest-(" + host + "): " + endpoint(vpn) + " = " +
                       delayText(measured.result.delay));
            row.error = host + ": " + vpn.ip + " - " + delayText(measured.result.delay);
            co_return measured;
        };

        const auto preliminary = database.domainDao().watchPreliminaryUrls().fetch();
        for (const Domain& site : preliminary) {
            auto measuring = measureOne(site.domainName);
            const Measured measured = co_await std::move(measuring);
            outcome = {measured.result.delay, measured.ran};
            if (measured.result.delay > 0) {
                row.google204 = true;
                break;
            }
        }
        if (!preliminary.empty() && outcome.delay < 0) {
            keepRow(row);
            co_return SpeedTestOutcome{.delay = -1, .decidedByTheCore = outcome.decidedByTheCore};
        }

        const auto sites = database.domainDao().watchActiveNonPreliminaryUrls().fetch();
        if (!sites.empty()) {
            auto checking = checkSites(siteCheckTimeoutSeconds, sites, vpn);
            const SiteCheck check = co_await std::move(checking);
            row.error = check.findings;
            outcome = {check.delay, check.ran};
            if (check.delay < 0) {
                keepRow(row);
                co_return SpeedTestOutcome{.delay = -1, .decidedByTheCore = check.ran};
            }
            row.siteChecker = true;
        } else if (preliminary.empty()) {
            auto measuring = measureOne(fallback.domainName);
            const Measured measured = co_await std::move(measuring);
            outcome = {measured.result.delay, measured.ran};
            row.google204 = measured.result.delay >= 1;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    keepRow(row);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

QCoro::Task<std::int64_t> SpeedTesterNotifier::speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                                         int delayTimeoutSeconds, Domain fallback) {
    auto testing = runSpeedTest(std::move(vpn), siteCheckTimeoutSeconds, delayTimeoutSeconds,
                                std::move(fallback));
    const SpeedTestOutcome outcome = co_await std::move(testing);
    co_return outcome.delay;
}

QCoro::Task<VpnWithStatus> SpeedTesterNotifier::testVPNServerDownloadSpeed(
    VpnWithStatus row, Domain fallback, int httpGetSiteCheckerTimeout, int httpGetTimeout,
    bool myOwnVpn, bool updatedDatabase) {
    const auto self = shared_from_this();
    auto locking = m_mutexManualTestSpeed.lock();
    const AsyncMutex::Guard guard = co_await locking;
    auto testing = speedTest(row.vpn, httpGetSiteCheckerTimeout, httpGetTimeout, fallback);
    const std::optional<double> delay = presentDelay(co_await std::move(testing), 1);
    const double figure = myOwnVpn ? delay.value_or(0) : (row.status ? row.status->speed : 0);
    const VpnStatus status =
        row.status ? row.status->copyWith(
                         {.speed = figure, .yourSpeed = delay, .updateDate = std::optional(now())})
                   : VpnStatus{.speed = figure,
                               .status = true,
                               .createDate = now(),
                               .yourSpeed = delay,
                               .id = row.vpn.id};
    if (updatedDatabase) {
        storeStatus(
            status.copyWith({.speed = row.vpn.isPublic ? status.speed : delay.value_or(0)}));
    }
    row.status = status;
    co_return row;
}

void SpeedTesterNotifier::stopSpeedTester() {
    change({.started = false, .startClicked = std::optional(false), .testLog = std::nullopt});
}

void SpeedTesterNotifier::clearBestServers() {
    change({.bestVPNServers = std::nullopt});
}

// --- Many servers ---

std::vector<VpnWithStatus> SpeedTesterNotifier::chunkAndShuffleVpnList(
    const std::vector<VpnWithStatus>& list, std::size_t size) const {
    return VpnListOrder::chunkAndShuffleVpnList(list, size, m_dependencies.drawIndex);
}

std::vector<VpnWithStatus> SpeedTesterNotifier::fetchVPNsForSpeedTest() const {
    // No region restriction applies to this build, so every server is a candidate.
    const auto servers = m_dependencies.database->vpnDao().watchActiveVpnsWithYourStatus().fetch();
    return chunkAndShuffleVpnList(servers, servers.size() / 10);
}

QCoro::Task<std::vector<VpnWithStatus>> SpeedTesterNotifier::tryNBestServers(
    int httpGetTimeout, int siteCheckTimeout, int n, int maximumIterations,
    std::vector<VpnWithStatus> candidates) {
    const auto self = shared_from_this();
    const bool byPass = m_vpnConnectionStatusState;
    if (byPass) {
        std::vector<std::string> addresses;
        for (const auto& candidate : candidates) {
            addresses.push_back(candidate.vpn.ip);
        }
        auto activating = activateByPass(std::move(addresses));
        co_await std::move(activating);
    }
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
        auto deactivating = deactivateByPass();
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
QCoro::Task<std::vector<VpnWithStatus>> SpeedTesterNotifier::testCandidates(
    int httpGetTimeout, int siteCheckTimeout, int n, int maximumIterations,
    std::vector<VpnWithStatus> candidates) {
    const auto self = shared_from_this();
    std::vector<VpnWithStatus> found;
    if (maximumIterations <= 0) {
        co_return found;
    }
    // A public server is skipped (and not counted) unless its status says it is reachable.
    std::erase_if(candidates, [](const VpnWithStatus& candidate) {
        const bool reachable =
            candidate.status && candidate.status->status && candidate.status->speed != 0;
        return candidate.vpn.isPublic && !reachable;
    });
    const std::size_t enough = static_cast<std::size_t>(std::max(0, n));
    const std::size_t maximum = static_cast<std::size_t>(maximumIterations);
    const auto stops = [&](std::size_t tested) {
        return (tested > enough && !found.empty()) || tested > maximum;
    };
    std::size_t count = 0;
    std::size_t next = 0;
    while (next < candidates.size() && state().started && !stops(count)) {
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
        for (std::size_t i = 0; i < round.size() && !failure && !stops(count); ++i) {
            const RoundResult& result = results[i];
            if (result.row) {
                rows.push_back(*result.row);
            }
            if (result.failure) {
                failure = result.failure;
                break;
            }
            const VpnWithStatus& candidate = round[i];
            ++count;
            const std::optional<double> delay = presentDelay(result.delay, 1);
            const VpnStatus status =
                candidate.status ? candidate.status->copyWith(
                                       {.yourSpeed = delay, .updateDate = std::optional(now())})
                                 : VpnStatus{.speed = 0,
                                             .status = true,
                                             .createDate = now(),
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
        m_dependencies.database->transaction([&] {
            for (const auto& row : rows) {
                m_dependencies.database->vpnTestSpeedDao().upsert(row);
            }
            for (const auto& status : statuses) {
                storeStatus(status);
            }
        });
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    co_return found;
}

QCoro::Task<std::vector<SpeedTesterNotifier::RoundResult>> SpeedTesterNotifier::testRound(
    std::vector<VpnWithStatus> round, int httpGetTimeout, int siteCheckTimeout,
    std::size_t testedBefore, std::size_t maximumIterations) {
    const auto self = shared_from_this();
    const std::string coreId = "search-" + std::to_string(++m_rounds);
    auto starting = startMeasurementCore(coreId, round);
    const bool shared = co_await std::move(starting);

    std::vector<RoundResult> results(round.size());
    std::size_t finished = testedBefore;
    const auto testOne = [&](std::size_t i) -> QCoro::Task<void> {
        const Vpn& vpn = round[i].vpn;
        try {
            auto testing = runSpeedTest(vpn, siteCheckTimeout, httpGetTimeout, fallbackSite(),
                                        &results[i].row);
            const SpeedTestOutcome outcome = co_await std::move(testing);
            results[i].delay = outcome.delay;
        } catch (...) {
            results[i].failure = std::current_exception();
        }
        ++finished;
        change({.progress = percentage(finished, maximumIterations, 100),
                .testLog = "count: " + std::to_string(finished) + " - " + endpoint(vpn) + " - " +
                           vpn.countryName()});
    };
    // Tasks start at once: every candidate of the round is tested at the same time.
    std::vector<QCoro::Task<void>> running;
    running.reserve(round.size());
    for (std::size_t i = 0; i < round.size(); ++i) {
        running.push_back(testOne(i));
    }
    for (auto& task : running) {
        co_await std::move(task);
    }
    if (shared) {
        auto stopping = stopMeasurementCore(coreId);
        co_await std::move(stopping);
    }
    co_return results;
}

QCoro::Task<bool> SpeedTesterNotifier::startMeasurementCore(std::string id,
                                                            std::vector<VpnWithStatus> servers) {
    const auto self = shared_from_this();
    // One server gains nothing from a core of its own making.
    if (servers.size() < 2) {
        co_return false;
    }
    const auto geoData = m_dependencies.geoData;
    auto loading = geoData->loadActiveCountryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    std::string configurations = "[";
    for (const auto& server : servers) {
        if (const auto configuration = coreConfiguration(server.vpn, rules)) {
            configurations += (configurations.size() > 1 ? "," : "") + *configuration;
        }
    }
    configurations += "]";
    try {
        const auto channel = m_dependencies.channel;
        std::string method = "startMeasurementCore";
        auto invocation = channel->invoke(
            std::move(method), {{"id", std::move(id)}, {"configs", std::move(configurations)}});
        const QVariant answer = co_await std::move(invocation);
        co_return ChannelAnswers::isTrue(answer);
    } catch (const ChannelError& error) {
        // Each measurement then starts a core of its own.
        log().fine(std::string("SpeedTest: no measurement core: ") + error.what());
        co_return false;
    }
}

QCoro::Task<void> SpeedTesterNotifier::stopMeasurementCore(std::string id) {
    const auto self = shared_from_this();
    try {
        const auto channel = m_dependencies.channel;
        std::string method = "stopMeasurementCore";
        auto invocation = channel->invoke(std::move(method), {{"id", std::move(id)}});
        co_await std::move(invocation);
    } catch (const ChannelError& error) {
        log().fine(std::string("SpeedTest: the measurement core did not stop: ") + error.what());
    }
}

QCoro::Task<std::vector<VpnWithStatus>> SpeedTesterNotifier::getNBestServers(int n) {
    const auto self = shared_from_this();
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

QCoro::Task<std::optional<VpnWithStatus>> SpeedTesterNotifier::getFastestVPN(
    std::optional<VpnWithStatus> current, bool connected) {
    const auto self = shared_from_this();
    m_vpnConnectionStatusState = connected;
    change({.started = true, .progress = 1, .startClicked = std::optional(true)});
    std::exception_ptr failure;
    std::optional<VpnWithStatus> chosen;
    try {
        if (current) {
            change({.testLog =
                        "current: " + endpoint(current->vpn) + " - " + current->vpn.countryName()});
            const SettingsState settings = m_dependencies.settings();
            auto testing = testVPNServerDownloadSpeed(*current, fallbackSite(),
                                                      settings.httpSiteCheckerTimeout(),
                                                      settings.httpGetTimeout(), false, false);
            const VpnWithStatus tested = co_await std::move(testing);
            if (tested.status && tested.status->yourSpeed.value_or(0) > 0) {
                chosen = tested;
            }
        }
        if (!chosen) {
            resetYourSpeedAndTests(true);
            auto searching = getNBestServers(connectPathCandidates);
            std::vector<VpnWithStatus> found = co_await std::move(searching);
            sortByYourSpeed(found);
            if (!found.empty()) {
                chosen = found.front();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    change({.started = false,
            .progress = std::nullopt,
            .startClicked = std::optional(false),
            .testLog = std::nullopt});
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return chosen;
}

QCoro::Task<void> SpeedTesterNotifier::findBestServers() {
    auto searching = findBestServers(false, std::nullopt);
    co_await std::move(searching);
}

QCoro::Task<void> SpeedTesterNotifier::findBestServers(
    bool manual, std::optional<bool> vpnConnectionStatusState) {
    const auto self = shared_from_this();
    m_vpnConnectionStatusState = vpnConnectionStatusState.value_or(false);
    if (state().started) {
        co_return;
    }
    const auto& preferences = *m_dependencies.preferences;
    const auto last = preferences.getLastDownloadSpeedTesterDate();
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(searchInterval);
    const bool due = !last || m_clock.nowMilliseconds() > *last + interval.count();
    const bool automatic = preferences.isFastestServersAutomatically() && due &&
                           preferences.isShowcaseTutorialShown(1);
    if (!manual && !automatic) {
        co_return;
    }
    auto locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    change({.started = true, .progress = 1, .fastVPNClicked = std::optional(true)});
    std::exception_ptr failure;
    std::vector<VpnWithStatus> found;
    try {
        resetYourSpeedAndTests(true);
        auto searching =
            getNBestServers(m_dependencies.settings().minimumIterationForSpeedTester());
        found = co_await std::move(searching);
    } catch (...) {
        failure = std::current_exception();
    }
    m_dependencies.preferences->setLastDownloadSpeedTesterDate(m_clock.nowMilliseconds());
    guard.unlock();
    SpeedTesterState::Changes finished{.started = false,
                                       .progress = std::nullopt,
                                       .fastVPNClicked = std::optional(false),
                                       .testLog = std::nullopt};
    if (!failure) {
        sortByYourSpeed(found);
        // A new result opens the fast-servers dialog again.
        if (m_dependencies.fastServersDialogShown) {
            m_dependencies.fastServersDialogShown->isShown = false;
        }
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
    m_dependencies.preferences->setLastSpeedTesterDate(m_clock.nowMilliseconds());
    change({.started = true});
    std::exception_ptr failure;
    try {
        const auto servers =
            m_dependencies.database->vpnDao().watchActiveVpnsWithYourStatus().fetch();
        const auto ordered = chunkAndShuffleVpnList(servers, servers.size() / 10);
        resetYourSpeedAndTests(false);
        const SettingsState settings = m_dependencies.settings();
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            if (!state().started) {
                break;
            }
            const VpnWithStatus& row = ordered[j];
            change({.progress = percentage(j + 1, ordered.size(), 100)});
            std::int64_t measured = -1;
            if (mode == SpeedTestMode::ping) {
                auto measuring = measureVPNSpeed(settings.httpGetTimeout(), row.vpn, std::nullopt);
                measured = (co_await std::move(measuring)).result.delay;
                log().fine("SpeedTest-Ping: " + endpoint(row.vpn) + " speed " +
                           std::to_string(row.status ? row.status->speed : 0));
            } else if (mode == SpeedTestMode::tcp) {
                auto connecting = socketConnectTime(row.vpn.ip, row.vpn.port);
                measured = co_await std::move(connecting);
            } else {
                auto testing = speedTest(row.vpn, settings.httpSiteCheckerTimeout(),
                                         settings.httpGetTimeout(), fallbackSite());
                measured = co_await std::move(testing);
            }
            const std::optional<double> delay = presentDelay(measured, 0);
            const bool passed = delay && *delay > 0;
            storeStatus(row.status ? row.status->copyWith({.status = passed, .yourSpeed = delay})
                                   : VpnStatus{.speed = 0,
                                               .status = passed,
                                               .createDate = now(),
                                               .yourSpeed = delay,
                                               .id = row.vpn.id});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    guard.unlock();
    spawnGuarded(endRunLater(shared_from_this(), m_clock,
                             [this] { change({.started = false, .progress = std::nullopt}); }));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> SpeedTesterNotifier::sortYourServersBySpeed(
    std::string clientId, std::optional<Model::Subscription> subscription) {
    const auto self = shared_from_this();
    auto locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    change({.started = true, .progress = 1, .yourVPNClicked = std::optional(true)});
    std::exception_ptr failure;
    try {
        resetYourSpeedAndTests(false);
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
        for (std::size_t count = 1; count <= rows.size(); ++count) {
            if (!state().started) {
                break;
            }
            const VpnWithStatus& row = rows[count - 1];
            change({.progress = percentage(count, rows.size(), 99)});
            if (row.subscription && !row.subscription->isSpeedChecked) {
                continue;
            }
            change({.testLog = "count: " + std::to_string(count) + " - " + endpoint(row.vpn) +
                               " - " + row.vpn.countryName()});
            auto testing = runSpeedTest(row.vpn, settings.httpSiteCheckerTimeout(),
                                        settings.httpGetTimeout(), fallbackSite());
            const SpeedTestOutcome outcome = co_await std::move(testing);
            const std::optional<double> delay = presentDelay(outcome.delay, 1);
            storeStatus(row.status ? row.status->copyWith({.speed = 0.0,
                                                           .yourSpeed = delay,
                                                           .updateDate = std::optional(now())})
                                   : VpnStatus{.speed = 0,
                                               .status = true,
                                               .createDate = now(),
                                               .yourSpeed = delay,
                                               .id = row.vpn.id});
            log().fine("SpeedTest-Yours: " + row.vpn.id.value_or("") + " " + endpoint(row.vpn) +
                       " = " + delayText(outcome.delay));
            if (delay) {
                anyPassed = true;
            } else if (outcome.decidedByTheCore &&
                       settings.deleteVPNsFromSubscriptionWithoutSpeed() && subscription &&
                       row.vpn.id) {
                failedIds.push_back(*row.vpn.id);
            }
        }
        if (anyPassed) {
            for (const auto& id : failedIds) {
                database.vpnDao().hardDelete(id);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    change({.started = false,
            .progress = std::nullopt,
            .yourVPNClicked = std::optional(false),
            .testLog = std::nullopt});
    guard.unlock();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// --- By-pass while connected ---

std::optional<VpnConfig> SpeedTesterNotifier::connectedVpnConfig(
    const SettingsState& settings, const GeoCountryRules& rules) const {
    const auto id = m_dependencies.preferences->getCurrentVpnId();
    if (!id) {
        return std::nullopt;
    }
    const auto vpn = m_dependencies.database->vpnDao().watchVpn(*id).fetch();
    if (!vpn) {
        return std::nullopt;
    }
    std::optional<VpnConfig> config(VpnConfig::fromJson(vpn->config));
    config->prepare(settings, rules);
    return config;
}

QCoro::Task<void> SpeedTesterNotifier::activateByPass(std::vector<std::string> addresses) {
    const auto self = shared_from_this();
    try {
        const auto geoData = m_dependencies.geoData;
        auto loading = geoData->loadActiveCountryRules();
        const GeoCountryRules rules = co_await std::move(loading);
        auto config = connectedVpnConfig(m_dependencies.settings(), rules);
        if (config) {
            config->addVpnAddressesRuleToRouting(addresses);
            config->initializeConfig();
            auto changing = changeConnectedVpnConfig(config->configString());
            co_await std::move(changing);
        }
    } catch (const std::exception& error) {
        log().fine(std::string("error-_activateByPassVPNsAddressThroughMainRoute ") + error.what());
    }
}

QCoro::Task<void> SpeedTesterNotifier::deactivateByPass() {
    const auto self = shared_from_this();
    try {
        const auto geoData = m_dependencies.geoData;
        auto loading = geoData->loadActiveCountryRules();
        const GeoCountryRules rules = co_await std::move(loading);
        auto config = connectedVpnConfig(m_dependencies.settings(), rules);
        if (config) {
            config->initializeConfig();
            auto changing = changeConnectedVpnConfig(config->configString());
            co_await std::move(changing);
        }
    } catch (const std::exception& error) {
        log().fine(std::string("error-_deactivateByPassVPNsAddressThroughMainRoute ") +
                   error.what());
    }
}

QCoro::Task<void> SpeedTesterNotifier::changeConnectedVpnConfig(std::string configuration) {
    auto acknowledged = std::make_shared<Completer<std::optional<bool>>>();
    const Subscription listening =
        m_dependencies.listenToVariables([acknowledged](const Variable& variable) {
            if (variable.name == VariableName::configForSpeedTestAction) {
                acknowledged->complete(true);
            }
        });
    m_dependencies.sendVariable(
        Variable{.name = VariableName::configForSpeedTestAction, .value = std::move(configuration)}
            .toJson());
    auto waiting = awaitWithin(m_clock, byPassAnswerTimeout, acknowledged);
    const auto answer = co_await std::move(waiting);
    if (!answer) {
        throw StateError("the core did not acknowledge the configuration within 5 s");
    }
}

// --- Helpers ---

void SpeedTesterNotifier::reportFailure(const std::string& message) {
    log().fine(message);
    if (const auto reporter = m_dependencies.crashReporter) {
        spawnGuarded(reporter->captureException(message, ""));
    }
}

void SpeedTesterNotifier::resetYourSpeedAndTests(bool alsoTests) {
    Database& database = *m_dependencies.database;
    database.vpnStatusDao().setNullYourSpeed();
    if (alsoTests) {
        database.vpnTestSpeedDao().deleteAllEntries();
    }
}

void SpeedTesterNotifier::storeStatus(const VpnStatus& status) {
    ColumnMap columns = status.toColumns();
    if (!status.yourSpeed) {
        // A failed test clears the delay of an earlier one instead of keeping it.
        columns.add("your_speed", std::optional<double>());
    }
    m_dependencies.database->vpnStatusDao().upsert(std::move(columns));
}

DateTime SpeedTesterNotifier::now() const {
    return DateTime::fromClock(m_clock.now());
}

void SpeedTesterNotifier::change(SpeedTesterState::Changes changes) {
    setState(state().copyWith(std::move(changes)));
}
