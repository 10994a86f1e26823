/*
 * Rebuilds the configuration of the current server and sends it to the core, with or without
 * direct rules for the addresses under test. Both public calls go through route, which loads the
 * country rules, builds the configuration, sends it and waits for the acknowledgement. Since each
 * call builds from the stored server anew, deactivate has no rules to remove: it just leaves them
 * out.
 */
#include "feature/speed_tester/by_pass_route.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/async/completer.h"
#include "base/errors/errors.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/speed_tester/await_within.h"
#include "feature/speed_tester/speed_test_log.h"

using SpeedTestLog::log;

ByPassRoute::ByPassRoute(const SpeedTesterDependencies& dependencies)
    : m_dependencies(dependencies) {}

std::optional<VpnConfig> ByPassRoute::connectedVpnConfig(const SettingsState& settings,
                                                         const GeoCountryRules& rules) const {
    // Nothing comes back in two cases: no server is current, or the current id has no row in the
    // database.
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

QCoro::Task<void> ByPassRoute::activate(std::vector<std::string> addresses) {
    auto routing = route(std::move(addresses), "error-_activateByPassVPNsAddressThroughMainRoute ");
    co_await std::move(routing);
}

QCoro::Task<void> ByPassRoute::deactivate() {
    // Passing no list, rather than an empty one, is what makes route skip the step that adds
    // address rules.
    auto routing = route(std::nullopt, "error-_deactivateByPassVPNsAddressThroughMainRoute ");
    co_await std::move(routing);
}

QCoro::Task<void> ByPassRoute::route(std::optional<std::vector<std::string>> addresses,
                                     std::string failureLine) {
    try {
        const auto geoData = m_dependencies.geoData;
        auto loading = geoData->loadActiveCountryRules();
        const GeoCountryRules rules = co_await std::move(loading);
        auto config = connectedVpnConfig(m_dependencies.settings(), rules);
        // Without a current server nothing is sent, and this does not count as a failure.
        if (config) {
            if (addresses) {
                // The address rules must go in before initializeConfig and configString, or the
                // text sent to the core would lack them.
                config->addVpnAddressesRuleToRouting(*addresses);
            }
            config->initializeConfig();
            auto changing = changeConnectedVpnConfig(config->configString());
            co_await std::move(changing);
        }
    } catch (const std::exception& error) {
        log().fine(failureLine + error.what());
    }
}

QCoro::Task<void> ByPassRoute::changeConnectedVpnConfig(std::string configuration) {
    auto acknowledged = std::make_shared<Completer<std::optional<bool>>>();
    // The listener is in place before the variable is sent, so a quick acknowledgement is not
    // missed. It shares ownership of the completer and matches by name alone.
    const Subscription listening =
        m_dependencies.listenToVariables([acknowledged](const Variable& variable) {
            if (variable.name == VariableName::configForSpeedTestAction) {
                acknowledged->complete(true);
            }
        });
    m_dependencies.sendVariable(
        Variable{.name = VariableName::configForSpeedTestAction, .value = std::move(configuration)}
            .toJson());
    auto waiting = awaitWithin(*m_dependencies.clock, answerTimeout, acknowledged);
    const auto answer = co_await std::move(waiting);
    // No value means the time ran out. The exception ends in the catch block of route, which logs
    // it, so the caller carries on.
    if (!answer) {
        throw StateError("the core did not acknowledge the configuration within 5 s");
    }
}
