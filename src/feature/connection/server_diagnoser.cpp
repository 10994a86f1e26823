/*
 * Asks for a server's problem in a fixed sequence: country rules, configuration, optional check
 * sites, then one call to the channel. An AppError while building or a ChannelError while asking
 * ends the sequence early with silent, so those two never reach the caller as exceptions.
 */
#include "feature/connection/server_diagnoser.h"

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/utils/share_link/vpn_config.h"
#include "shared_channel/channel_answers.h"
#include "shared_channel/channel_error.h"

namespace {

const Logger& serverDiagnoserLog() {
    return Logger::get("ServerDiagnoser");
}

}  // namespace

ServerDiagnoser::ServerDiagnoser(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {}

QCoro::Task<ServerProblem> ServerDiagnoser::problemOf(Vpn server) {
    auto loading = m_dependencies.countryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    std::string configuration;
    try {
        VpnConfig config = VpnConfig::fromJson(server.config);
        config.prepare(m_dependencies.settings(), rules);
        config.initializeConfig();
        configuration = config.configString();
    } catch (const AppError& error) {
        serverDiagnoserLog().fine("No configuration to diagnose: " + describeError(error));
        co_return ServerProblem::silent;
    }
    VpnChannel::Arguments arguments{{"config", std::move(configuration)}};
    // Without a checkSites source the argument is left out altogether instead of being sent empty.
    if (m_dependencies.checkSites) {
        auto reading = m_dependencies.checkSites();
        arguments.emplace("checkSites", Json(co_await std::move(reading)).dump());
    }
    QVariant answer;
    try {
        // The local copy of the shared pointer keeps the channel alive while the answer is
        // awaited.
        const auto channel = m_dependencies.channel;
        std::string method = "diagnoseServer";
        auto asking = channel->invoke(std::move(method), std::move(arguments));
        answer = co_await std::move(asking);
    } catch (const ChannelError& error) {
        serverDiagnoserLog().fine(std::string("Failed to diagnose a server: ") + error.what());
        co_return ServerProblem::silent;
    }
    // A text that names no ServerProblem gives no value and falls back to silent.
    co_return enumFromName<ServerProblem>(ChannelAnswers::text(answer))
        .value_or(ServerProblem::silent);
}
