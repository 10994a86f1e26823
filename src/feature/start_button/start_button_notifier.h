#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "base/async/life_token.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/repository/dao/vpn_with_status.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/start_button/start_button_state.h"

class Clock;

// Turns one press of the start button (or the tray's connect item) into a connect, a cancel or a
// stop, and a server chosen while connected into a reconnection. The visible state is the run's
// `startButtonStateProvider`; a press branches on its status. A lost connection shows connecting
// (its core keeps trying), so a press then stops it.
//
// The visible state never sticks at connecting or loading: every path that changed it resets it,
// also when a step throws. A press that comes while an earlier one still waits for the rights
// check or the ad service does nothing, so one cannot start two connections.
//
// A press may still wait (for the core, the desktop's proxy, a dialog) when the notifier goes at
// the end of the run: it then ends at its next step without touching the notifier.
//
// A start never takes a current server that is in no list (an update of its group took it out):
// it chooses as a start without a chosen server does. One that an update stored anew starts with
// its new row.
class StartButtonNotifier final {
public:
    // A server the best-server search chose (its status with it; the rest is not read).
    using Choice = VpnWithStatus;
    struct Dependencies {
        StateNotifier<CurrentVpnState>* current = nullptr;
        StateNotifier<VpnConnectorState>* connector = nullptr;
        // The visible state, which this replaces at every change.
        std::shared_ptr<StateController<StartButtonState>> visible;
        // False in VPN mode without administrator rights.
        std::function<QCoro::Task<bool>()> hasRightsForTheMode;
        // The administrator dialog over the window of the press's context: true only when the
        // user accepts proxy mode. The context may be null or gone.
        std::function<QCoro::Task<bool>(QObject* context)> askForProxyMode;
        // Stores proxy mode as the connection mode.
        std::function<QCoro::Task<void>()> switchToProxyMode;
        // The advertising service's initialisation, when the store says it has not run.
        std::function<QCoro::Task<void>()> initializeAdsIfNeeded;
        std::function<void()> offerAd;
        std::function<QCoro::Task<std::optional<Choice>>(std::optional<Choice> current)>
            findFastest;
        // The stored row that stands for a server now (ListedServer::rowOf); none when the
        // server is in no list. Not given: the current server is taken as it is.
        std::function<std::optional<Vpn>(const Vpn& server)> listedRow;
        std::function<void(const Choice& choice)> makeCurrent;
        // Tells the user that the current server failed its test and another one is used.
        std::function<void(const Vpn& failed, const Vpn& chosen)> announceSwitch;
        // The failed-connection event, without a server.
        std::function<QCoro::Task<void>()> pushFailedConnection;
        std::function<QCoro::Task<void>(const Vpn& vpn)> setNotificationContent;
        // False when there is no server at all.
        std::function<QCoro::Task<bool>(const CurrentVpnState& current)> startVpn;
        std::function<QCoro::Task<void>()> stopVpn;
        // Whether the best-server search runs on behalf of a start, and how to stop it.
        std::function<bool()> searchRunsForStart;
        std::function<void()> stopSearch;
        std::string clientId;
        Clock* clock = nullptr;
    };

    explicit StartButtonNotifier(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(StartButtonNotifier)

    // One press from the widget or window `context` (the administrator dialog shows there);
    // `noServer` runs when a start finds no server at all.
    QCoro::Task<void> trigger(QObject* context, std::function<void()> noServer);
    // Reconnects to `current`, which the caller has just made the current server.
    QCoro::Task<void> changeVPNTrigger(CurrentVpnState current);

    // A server chosen in the last minute is used as it is, and so is one of the user's own;
    // anything else (also no server) is first replaced by the best-server search's choice.
    static bool shouldFindNewVpn(const CurrentVpnState& current, const DateTime& now,
                                 const std::string& clientId);

    bool cancelRequested() const { return m_cancelRequested; }

private:
    QCoro::Task<void> startTriggered();
    QCoro::Task<void> startVpn();
    void cancelConnect();
    QCoro::Task<void> stopTriggered();
    // Whether the press may go on: the rights for the mode (or the user's switch to proxy mode),
    // then the ad service's set-up.
    QCoro::Task<bool> passRightsAndAds(QPointer<QObject> context);
    // Runs `step`; when it throws, the button shows idle before the error goes on. Gives whether
    // the notifier is still there.
    QCoro::Task<bool> idleOnFailure(QCoro::Task<void> step);
    void onConnection(const VpnConnectorState& state);
    void show(StartButtonStatus status, bool loading);

    Dependencies m_dependencies;
    std::function<void()> m_noServer;
    std::optional<CurrentVpnState> m_current;
    std::optional<VpnState> m_lastConnection;
    bool m_cancelRequested = false;
    bool m_pressPending = false;
    // Counts the starts: a stop that a start overtook leaves the button to the start.
    std::uint64_t m_starts = 0;
    Subscription m_connectionSubscription;
    Subscription m_currentSubscription;
    LifeToken m_life;
};
