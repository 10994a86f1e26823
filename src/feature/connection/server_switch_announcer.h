#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "base/state/subscription.h"
#include "core/model/vpn.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/variable.h"

class AppLocalizations;

// Tells the user every automatic change of the server, in a snack bar of the window's language:
// the core host's switch of a lost connection to another server (or that none of the others
// answered), and a start that tested the current server, found it silent and took another.
class ServerSwitchAnnouncer final {
public:
    struct Dependencies {
        std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
        // The stored server of an id; nothing when there is none.
        std::function<QCoro::Task<std::optional<Vpn>>(std::string id)> findServer;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
    };

    // Follows the core host's reports from now on.
    explicit ServerSwitchAnnouncer(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(ServerSwitchAnnouncer)

    // `to` nothing: no other server answered.
    void announce(const Vpn& from, const std::optional<Vpn>& to);

    // "Server A did not answer. Now connected through B." (or "… No other server answered.").
    static QString message(const AppLocalizations& texts, const std::string& from,
                           const std::optional<std::string>& to);

private:
    QCoro::Task<void> onSwitch(ServerSwitch change);
    void show(const std::string& from, const std::optional<std::string>& to);

    Dependencies m_dependencies;
    QObject m_context;
    Subscription m_variables;
};
