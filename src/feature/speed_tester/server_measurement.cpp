/*
 * Measures servers in two ways: by timing a TCP connect, and by having the native core make a
 * request through the server's configuration. The second way builds the configuration, invokes the
 * platform channel and then waits for a separate response that carries the same id. The channel's
 * own reply says merely whether the core accepted the request; the figures come with the response.
 * A round over several servers can first call startMeasurementCore and should end with
 * stopMeasurementCore under the same id.
 */
#include "feature/speed_tester/server_measurement.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/async/completer.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "core/model/enum_names.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/validator.h"
#include "feature/speed_tester/await_within.h"
#include "feature/speed_tester/speed_test_log.h"
#include "shared_channel/channel_answers.h"
#include "shared_channel/channel_error.h"

using SpeedTestLog::endpoint;
using SpeedTestLog::log;

ServerMeasurement::ServerMeasurement(const SpeedTesterDependencies& dependencies)
    : m_dependencies(dependencies) {}

// The id depends on the server and the URL's host, not on the path. It needs no state, so a caller
// can compute it too.
std::string ServerMeasurement::measurementId(const Vpn& vpn,
                                             const std::optional<std::string>& url) {
    return std::string(enumName(vpn.protocol)) + vpn.ip + ":" + std::to_string(vpn.port) + "-" +
           Validator::extractDomain(url.value_or(""));
}

QCoro::Task<std::int64_t> ServerMeasurement::socketConnectTime(std::string address,
                                                               std::int64_t port) {
    // The check must precede the cast to 16 bits, which would wrap silently: 70000 would become
    // port 4464.
    if (port < 0 || port > 65535) {
        co_return -1;
    }
    Clock& clock = *m_dependencies.clock;
    // The setting is in seconds and the connect wants milliseconds, so a setting of 3 gives 3000.
    const std::chrono::milliseconds timeout =
        std::chrono::seconds(m_dependencies.settings().socketTimeout());
    // The time is taken before connectTcp is called, so that work done in the call itself counts
    // as well.
    const auto started = clock.now();
    auto connecting =
        m_dependencies.connectTcp(std::move(address), static_cast<std::uint16_t>(port), timeout);
    const bool connected = co_await std::move(connecting);
    if (!connected) {
        co_return -1;
    }
    // Fractions are cut off, so a connect that took less than a millisecond gives 0. That is a
    // success; failure is -1.
    co_return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - started).count();
}

QCoro::Task<Measured> ServerMeasurement::measureVPNSpeed(int timeoutSeconds, Vpn vpn,
                                                         std::optional<std::string> url) {
    const auto geoData = m_dependencies.geoData;
    auto loading = geoData->loadActiveCountryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    std::optional<std::string> configuration = coreConfiguration(vpn, rules);
    // Without a configuration the core is not asked, and the default result has ran set to false.
    if (!configuration) {
        co_return Measured{};
    }
    std::string id = measurementId(vpn, url);
    auto measuring = measureOutboundDelayAndBodySize(std::move(*configuration), std::move(id),
                                                     timeoutSeconds, url.value_or(""));
    co_return co_await std::move(measuring);
}

std::optional<std::string> ServerMeasurement::coreConfiguration(
    const Vpn& vpn, const GeoCountryRules& rules) const {
    // The steps depend on each other: prepare applies settings and country rules, initializeConfig
    // follows, and the text is read last. Only an AppError becomes an empty result.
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

QCoro::Task<Measured> ServerMeasurement::measureOutboundDelayAndBodySize(std::string configuration,
                                                                         std::string id,
                                                                         int timeoutSeconds,
                                                                         std::string url) {
    // Listening before the request: the core may answer before the call returns.
    auto answer = std::make_shared<Completer<std::optional<MeasurementResult>>>();
    const Subscription listening =
        m_dependencies.listenToResponseCommand([answer, id](const ResponseCommand& response) {
            // Responses to other commands and other measurements arrive at the same listener, so
            // both type and id must match.
            if (response.type == ResponseCommandType::measurement && response.id == id) {
                answer->complete(MeasurementResult::fromEncodedString(response.result));
            }
        });
    // Declared outside the try block because the reply is examined after it.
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
    // A refusal is neither logged nor reported here; the caller sees it by ran being false.
    if (!ChannelAnswers::isTrue(accepted)) {
        co_return Measured{};
    }
    // The wait starts once the core has accepted, not at the request. A time-out of 10 s gives
    // 10000 + 500 = 10500 ms; a negative one counts as 0 and leaves the 500 ms allowance.
    const std::chrono::milliseconds wait =
        std::chrono::seconds(std::max(0, timeoutSeconds)) + answerAllowance;
    auto waiting = awaitWithin(*m_dependencies.clock, wait, answer);
    const std::optional<MeasurementResult> result = co_await std::move(waiting);
    // The core did accept this measurement, so silence gives a failed result with ran set to true,
    // unlike the refusals above.
    if (!result) {
        reportFailure("Failed measureOutboundDelay timeout: 'no answer within " +
                      std::to_string(wait.count()) + " ms'.");
        co_return Measured{MeasurementResult::failed(), true};
    }
    co_return Measured{*result, true};
}

QCoro::Task<bool> ServerMeasurement::startMeasurementCore(std::string id,
                                                          std::vector<VpnWithStatus> servers) {
    // One server gains nothing from a core of its own making.
    if (servers.size() < 2) {
        co_return false;
    }
    const auto geoData = m_dependencies.geoData;
    auto loading = geoData->loadActiveCountryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    // The configurations are joined by hand into one JSON array. A size above 1 means that
    // something already follows the bracket, so a comma is due. If the second of three servers
    // cannot be built, the first and third are still joined by a single comma; if none can, an
    // empty array is sent.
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
        // False covers a core that declined as well as a failed call, so the caller has one case
        // to handle.
        co_return ChannelAnswers::isTrue(answer);
    } catch (const ChannelError& error) {
        // Each measurement then starts a core of its own.
        log().fine(std::string("SpeedTest: no measurement core: ") + error.what());
        co_return false;
    }
}

QCoro::Task<void> ServerMeasurement::stopMeasurementCore(std::string id) {
    try {
        const auto channel = m_dependencies.channel;
        std::string method = "stopMeasurementCore";
        auto invocation = channel->invoke(std::move(method), {{"id", std::move(id)}});
        // The reply is not examined, and a channel error is just logged, so a failed stop does not
        // disturb the end of the round.
        co_await std::move(invocation);
    } catch (const ChannelError& error) {
        log().fine(std::string("SpeedTest: the measurement core did not stop: ") + error.what());
    }
}

void ServerMeasurement::reportFailure(const std::string& message) {
    log().fine(message);
    // The crash reporter is optional. Its report is started without being awaited, so a
    // measurement's result is not held up by it.
    if (const auto reporter = m_dependencies.crashReporter) {
        spawnGuarded(reporter->captureException(message, ""));
    }
}
