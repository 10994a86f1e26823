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
#include "shared_channel/server_problem.h"
#include "shared_channel/server_problem_report.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/variable.h"

class AppLocalizations;

// Tells the user every automatic change of the server, in a snack bar of the window's language,
// and what was wrong with the server left: the core host's switch of a lost connection to another
// server (or that none of the others answered), and a start that tested the current server, found
// it silent and took another. A certificate the connection does not trust is named with the way
// out, and a server that takes the connection but carries nothing with its likely cause, instead
// of "did not answer". A lost connection that is not switched says its problem when it has one to
// name (its loss itself the main tab shows).
class ServerSwitchAnnouncer final {
public:
    struct Dependencies {
        std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
        // The stored server of an id; nothing when there is none.
        std::function<QCoro::Task<std::optional<Vpn>>(std::string id)> findServer;
        // A server of an id that the connection has run through, whose row may be gone; not
        // given: none.
        std::function<std::optional<Vpn>(const std::string& id)> serverUsed;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        // What was wrong with a server that a start left; not given: it did not answer.
        std::function<QCoro::Task<ServerProblem>(Vpn server)> diagnose;
    };

    // Follows the core host's reports from now on.
    explicit ServerSwitchAnnouncer(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(ServerSwitchAnnouncer)

    // A start left `from` for `to`; its message comes once the server's problem is known.
    void announce(const Vpn& from, const Vpn& to);

    // What was wrong with the server `name` ("Server A did not answer." when nothing better is
    // known).
    static QString failure(const AppLocalizations& texts, const std::string& name,
                           ServerProblem problem);
    // The failure and the server now used: "Server A did not answer. Now connected through B."
    // (or "… No other server answered.").
    static QString message(const AppLocalizations& texts, const std::string& from,
                           const std::optional<std::string>& to, ServerProblem problem);

private:
    QCoro::Task<void> onSwitch(ServerSwitch change);
    QCoro::Task<void> onProblem(ServerProblemReport report);
    QCoro::Task<void> onStartLeft(Vpn from, Vpn to);
    // The server's name (VpnName) from its row, else from the connection that ran through it;
    // none when neither knows it, as a server is never named by its id.
    QCoro::Task<std::optional<std::string>> nameOf(std::string id);
    void show(const std::function<QString(const AppLocalizations&)>& text);

    Dependencies m_dependencies;
    QObject m_context;
    Subscription m_variables;
};
