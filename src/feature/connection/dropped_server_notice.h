#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtGlobal>

#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/model/date_time.h"
#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/repository/database.h"
#include "feature/connection/vpn_connector_state.h"

// Tells the user, by name, when an update of a subscription group leaves out the server the
// connection runs through: "A is no longer in its subscription group. G was updated without it;
// the connection goes on until you stop it." Once for the server, in the window's language. The
// connection itself is left alone: it runs on until the user stops it or it fails; once it ends,
// the window names the server no more (onDropped), and the next start does not take a server that
// is in no list (ListedServer, StartButtonNotifier).
//
// Only an update is told (the group's sync date moves): a server or a group the user deleted is
// the user's own doing. A server the update kept under a new row is not told either.
class DroppedServerNotice final {
public:
    struct Dependencies {
        std::shared_ptr<StateNotifier<VpnConnectorState>> connection;
        std::shared_ptr<Database> database;
        std::string clientId;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        // Told of the server dropped, so that the current server's choice does not name it when
        // the connection ends; not given: nothing else happens.
        std::function<void(const Vpn& dropped)> onDropped;
    };

    // Follows the connection from now on.
    explicit DroppedServerNotice(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(DroppedServerNotice)

private:
    void onConnection(const VpnConnectorState& state);
    void onGroups(const std::vector<Model::Subscription>& groups);

    Dependencies m_dependencies;
    Subscription m_connection;
    Subscription m_groups;
    // The connection's server while it runs, when it belongs to a group.
    std::optional<Vpn> m_server;
    // The group's sync date when the server was first seen in it; unset until the groups are read.
    std::optional<std::optional<DateTime>> m_groupSynced;
    bool m_told = false;
};
