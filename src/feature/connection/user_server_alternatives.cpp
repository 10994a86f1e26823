/*
 * Turns the user's server list into an ordered list of built configurations. candidates() takes
 * the rows and settings, lets ordered() filter and sort them, waits for the country rules and then
 * builds the servers one by one in that order.
 */
#include "feature/connection/user_server_alternatives.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

const Logger& userServerAlternativesLog() {
    return Logger::get("UserServerAlternatives");
}

std::optional<double> measuredDelay(const VpnWithStatus& row) {
    // A delay counts only with a positive value and a status that says reachable. A zero, or an
    // old delay on a server now unreachable, is treated as not measured.
    if (!row.status || !row.status->status || !row.status->yourSpeed ||
        *row.status->yourSpeed <= 0) {
        return std::nullopt;
    }
    return row.status->yourSpeed;
}

}  // namespace

UserServerAlternatives::UserServerAlternatives(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {}

std::vector<Vpn> UserServerAlternatives::ordered(std::vector<VpnWithStatus> rows,
                                                 const std::string& lostVpnId) {
    // candidates() dereferences the id without a check and relies on this filter.
    std::erase_if(rows, [&](const VpnWithStatus& row) {
        return !row.vpn.id || row.vpn.id->empty() || *row.vpn.id == lostVpnId;
    });
    // Delays of A 120, B none, C 80, D none give C, A, B, D. Two unmeasured rows compare as equal,
    // and the stable sort then keeps their order in the list.
    std::stable_sort(rows.begin(), rows.end(), [](const VpnWithStatus& a, const VpnWithStatus& b) {
        const auto left = measuredDelay(a);
        const auto right = measuredDelay(b);
        if (left && right) {
            return *left < *right;
        }
        return left.has_value() && !right.has_value();
    });
    std::vector<Vpn> servers;
    servers.reserve(rows.size());
    for (VpnWithStatus& row : rows) {
        servers.push_back(std::move(row.vpn));
    }
    return servers;
}

QCoro::Task<std::vector<AlternativeServers::Candidate>> UserServerAlternatives::candidates(
    std::string lostVpnId) {
    // Rows and settings are both read before the wait, so a change made while the rules load does
    // not mix two states in one result.
    const std::vector<Vpn> servers = ordered(m_dependencies.servers(), lostVpnId);
    const SettingsState settings = m_dependencies.settings();
    auto loading = m_dependencies.countryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    std::vector<Candidate> found;
    for (const Vpn& vpn : servers) {
        // The try stands inside the loop so that one server that fails to build does not cost the
        // others.
        try {
            VpnConfig config = VpnConfig::fromJson(vpn.config);
            config.prepare(settings, rules);
            config.initializeConfig(V2Ray::LogLevel::info);
            found.push_back({.vpnId = *vpn.id, .configuration = config.configString()});
        } catch (const AppError& error) {
            userServerAlternativesLog().fine(
                "Left out a server whose specification does not build: " + describeError(error));
        }
    }
    co_return found;
}
