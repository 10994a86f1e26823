/*
 * Looks for the stored row that stands for a server, from the surest match to the loosest. Each
 * pass goes through all the rows before a weaker one is tried, so a row with the same id wins over
 * an earlier one that shares only the address.
 */
#include "feature/connection/listed_server.h"

#include "core/repository/dao/vpn_dao.h"

namespace ListedServer {

std::optional<Vpn> rowInItsSubscription(VpnDao& servers, const std::string& clientId,
                                        const Vpn& server) {
    if (!server.subscription) {
        return std::nullopt;
    }
    const auto rows =
        servers.watchYourVpnsWithStatus(clientId, {.subscription = server.subscription}).fetch();
    for (const auto& row : rows) {
        if (server.id && row.vpn.id == server.id) {
            return row.vpn;
        }
    }
    for (const auto& row : rows) {
        if (row.vpn.ip == server.ip && row.vpn.port == server.port &&
            row.vpn.protocol == server.protocol) {
            return row.vpn;
        }
    }
    if (!server.remark || server.remark->empty()) {
        return std::nullopt;
    }
    std::optional<Vpn> named;
    for (const auto& row : rows) {
        if (row.vpn.remark == server.remark) {
            // A second row with the same remark makes the match ambiguous: two rows called
            // "Berlin" give none, not the first of them.
            if (named) {
                return std::nullopt;
            }
            named = row.vpn;
        }
    }
    return named;
}

std::optional<Vpn> rowOf(VpnDao& servers, const std::string& clientId, const Vpn& server) {
    if (!server.id) {
        return server;
    }
    if (std::optional<Vpn> own = servers.watchVpn(*server.id).fetch()) {
        return own;
    }
    return rowInItsSubscription(servers, clientId, server);
}

}  // namespace ListedServer
