/*
 * Joins two streams: the connection's state decides which server is watched, and the subscription
 * groups show when its group was synced again. onConnection resets everything for another server;
 * onGroups takes the first sync date it sees as the baseline and, when the date moves, looks for a
 * row that still stands for the server.
 */
#include "feature/connection/dropped_server_notice.h"

#include <algorithm>

#include "base/logging/logger.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/utils/vpn_name.h"
#include "feature/connection/listed_server.h"
#include "feature/connection/vpn_state.h"
#include "l10n/app_localizations.h"

DroppedServerNotice::DroppedServerNotice(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {
    // Firing at once picks up a connection that already runs when the notice is made.
    m_connection = m_dependencies.connection->listen(
        [this](const VpnConnectorState& state) { onConnection(state); },
        StateNotifier<VpnConnectorState>::Fire::Immediately);
}

void DroppedServerNotice::onConnection(const VpnConnectorState& state) {
    std::optional<Vpn> server;
    if (isRunning(state.state) && state.server && state.server->subscription) {
        server = state.server;
    }
    const auto idOf = [](const std::optional<Vpn>& vpn) {
        return vpn ? vpn->id : std::optional<std::string>();
    };
    // The rates and the duration change every second; only another server starts anew.
    if (idOf(server) == idOf(m_server) && server.has_value() == m_server.has_value()) {
        return;
    }
    m_server = std::move(server);
    m_groupSynced.reset();
    m_told = false;
    m_groups = {};
    if (!m_server) {
        return;
    }
    m_groups = m_dependencies.database->subscriptionDao().watchSubscriptions().listen(
        [this](const std::vector<Model::Subscription>& groups) { onGroups(groups); },
        [](std::exception_ptr error) {
            Logger::get("DroppedServerNotice")
                .warning("The subscription groups could not be read: " + describeError(error));
        });
}

void DroppedServerNotice::onGroups(const std::vector<Model::Subscription>& groups) {
    if (!m_server) {
        return;
    }
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
        return g.id && g.id == m_server->subscription;
    });
    if (group == groups.end()) {
        return;
    }
    if (!m_groupSynced) {
        // The outer optional says whether a date was seen, the inner whether the group has one. A
        // group first seen without a date and later with one therefore counts as updated.
        m_groupSynced = group->lastSyncDate;
        return;
    }
    if (*m_groupSynced == group->lastSyncDate) {
        return;
    }
    m_groupSynced = group->lastSyncDate;
    if (m_told || ListedServer::rowInItsSubscription(m_dependencies.database->vpnDao(),
                                                     m_dependencies.clientId, *m_server)) {
        return;
    }
    // Set before the callback and the window check, so a drop that finds no window is not told
    // later.
    m_told = true;
    if (m_dependencies.onDropped) {
        m_dependencies.onDropped(*m_server);
    }
    Messenger* host = m_dependencies.messenger->current();
    if (!host) {
        return;
    }
    const AppLocalizations& texts = host->texts();
    const QString server = QString::fromStdString(VpnName::of(*m_server));
    // Named as the list of groups names it.
    const bool remarked = group->remark && !group->remark->empty();
    const QString name = QString::fromStdString(remarked ? *group->remark : group->url);
    host->showSnackBar(texts.serverNoLongerInGroup(server) + QLatin1Char(' ') +
                       texts.groupUpdatedWithoutServer(name));
}
