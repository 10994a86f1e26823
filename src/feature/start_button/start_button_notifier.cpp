/*
 * Turns presses of the start button into starting, cancelling or stopping the VPN, depending on
 * the status shown at that moment. A press first passes the checks for rights and ads; a start
 * then settles on a server and hands it to the core, and connection events move the button to its
 * final status. Since the object can be destroyed during an await, the steps test a life token
 * before touching members again. A cancel flag ends a start at its next check, and a start counter
 * tells a finishing stop whether a newer start has taken over.
 */
#include "feature/start_button/start_button_notifier.h"

#include <chrono>

#include "base/async/clock.h"
#include "base/async/scope_exit.h"
#include "base/async/spawn_guarded.h"

namespace {

constexpr auto recentChoice = std::chrono::seconds(60);

}  // namespace

// The current server is delivered immediately on listening, so m_current is filled before the
// first press. m_lastConnection stays empty until onConnection runs, and startTriggered takes
// empty as free to start.
StartButtonNotifier::StartButtonNotifier(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {
    m_currentSubscription =
        m_dependencies.current->listen([this](const CurrentVpnState& state) { m_current = state; },
                                       StateNotifier<CurrentVpnState>::Fire::Immediately);
    m_connectionSubscription =
        m_dependencies.connector->listen([this](const VpnConnectorState& s) { onConnection(s); });
}

// A recent choice is respected for 60 seconds, the last instant included: chosen at 12:00:00, it
// still holds at 12:01:00. After that only a server owned by this client is kept; any other, or
// none, leads to a search.
bool StartButtonNotifier::shouldFindNewVpn(const CurrentVpnState& current, const DateTime& now,
                                           const std::string& clientId) {
    if (current.selectedDateTime) {
        const auto due = current.selectedDateTime->microsecondsSinceEpoch() +
                         std::chrono::microseconds(recentChoice).count();
        if (now.microsecondsSinceEpoch() <= due) {
            return false;
        }
    }
    return !(current.vpn && current.vpn->owner && *current.vpn->owner == clientId);
}

void StartButtonNotifier::show(StartButtonStatus status, bool loading) {
    m_dependencies.visible->setState({.status = status, .isLoading = loading});
}

QCoro::Task<void> StartButtonNotifier::trigger(QObject* context, std::function<void()> noServer) {
    // Drops a second press while the checks of the first are running, for example while a question
    // is open.
    if (m_pressPending) {
        co_return;
    }
    const LifeToken::Watch alive = m_life.watch();
    bool goOn = false;
    {
        m_pressPending = true;
        // Runs on an exception too; otherwise one failed check would block the button for good.
        // The block ends before the switch, so a press during connecting gets through and can
        // cancel.
        const ScopeExit pressChecked([this, alive] {
            if (!alive.expired()) {
                m_pressPending = false;
            }
        });
        // Becomes null if the object is deleted while the checks wait, so no dangling pointer is
        // passed on.
        QPointer<QObject> pressedFrom(context);
        auto checking = passRightsAndAds(std::move(pressedFrom));
        goOn = co_await std::move(checking);
    }
    if (!goOn || alive.expired()) {
        co_return;
    }
    m_noServer = std::move(noServer);
    // Read after the checks, because the status may have changed while they ran.
    switch (m_dependencies.visible->state().status) {
        case StartButtonStatus::connected:
            co_await stopTriggered();
            break;
        case StartButtonStatus::connecting:
            cancelConnect();
            break;
        case StartButtonStatus::idle:
            co_await startTriggered();
            break;
    }
}

// False means that the press ends here: the user declined proxy mode or this object is gone.
// Missing rights alone do not end it, since switching to proxy mode lets the start go on.
QCoro::Task<bool> StartButtonNotifier::passRightsAndAds(QPointer<QObject> context) {
    const LifeToken::Watch alive = m_life.watch();
    const bool allowed = co_await m_dependencies.hasRightsForTheMode();
    if (alive.expired()) {
        co_return false;
    }
    if (!allowed) {
        const bool accepted = co_await m_dependencies.askForProxyMode(context.data());
        if (!accepted || alive.expired()) {
            co_return false;
        }
        co_await m_dependencies.switchToProxyMode();
        if (alive.expired()) {
            co_return false;
        }
    }
    co_await m_dependencies.initializeAdsIfNeeded();
    co_return !alive.expired();
}

// Puts the button back to idle when the step throws and passes the exception on. The result says
// whether this object still exists, not whether the step did anything.
QCoro::Task<bool> StartButtonNotifier::idleOnFailure(QCoro::Task<void> step) {
    const LifeToken::Watch alive = m_life.watch();
    try {
        co_await std::move(step);
    } catch (...) {
        if (!alive.expired()) {
            show(StartButtonStatus::idle, false);
        }
        throw;
    }
    co_return !alive.expired();
}

QCoro::Task<void> StartButtonNotifier::startTriggered() {
    // Lets a stop that is still waiting see that a newer start has begun.
    ++m_starts;
    m_cancelRequested = false;
    show(StartButtonStatus::connecting, true);
    if (m_lastConnection && *m_lastConnection != VpnState::stopped) {
        // The core is on its way up or down; the connection listener moves the button.
        co_return;
    }
    m_dependencies.offerAd();
    // A failed search or start must not leave the button spinning.
    auto starting = startVpn();
    auto startingUnlessGone = idleOnFailure(std::move(starting));
    co_await std::move(startingUnlessGone);
}

QCoro::Task<void> StartButtonNotifier::startVpn() {
    const LifeToken::Watch alive = m_life.watch();
    CurrentVpnState current = m_current.value_or(CurrentVpnState{});
    // Checks the remembered server against the list. If it is gone, the choice and its time are
    // dropped, which forces a search; if it is listed under another id, that row replaces it and
    // the time of choice is kept.
    if (current.vpn && m_dependencies.listedRow) {
        std::optional<Vpn> row = m_dependencies.listedRow(*current.vpn);
        if (!row) {
            current = CurrentVpnState{};
        } else if (row->id != current.vpn->id) {
            current = CurrentVpnState{.vpn = std::move(row),
                                      .selectedDateTime = current.selectedDateTime};
        }
    }
    if (shouldFindNewVpn(current, DateTime::fromClock(m_dependencies.clock->now()),
                         m_dependencies.clientId)) {
        std::optional<Choice> known;
        if (current.vpn) {
            known = Choice{.vpn = *current.vpn, .status = current.vpnStatus};
        }
        const std::optional<Choice> fastest = co_await m_dependencies.findFastest(known);
        if (alive.expired()) {
            co_return;
        }
        if (fastest) {
            // Announced only when a different server replaces a known one, not when the search
            // confirms the current server or there was none before.
            if (current.vpn && current.vpn->id != fastest->vpn.id &&
                m_dependencies.announceSwitch) {
                m_dependencies.announceSwitch(*current.vpn, fastest->vpn);
            }
            current = CurrentVpnState{.vpn = fastest->vpn, .vpnStatus = fastest->status};
            m_current = current;
            m_dependencies.makeCurrent(*fastest);
        } else {
            // Nothing was found, but the start goes on with the server known before, if there is
            // one.
            co_await m_dependencies.pushFailedConnection();
            if (alive.expired()) {
                co_return;
            }
        }
    }
    // Tested here and again after the notification, as a cancel can arrive during either wait.
    if (m_cancelRequested) {
        co_return;
    }
    if (current.vpn) {
        co_await m_dependencies.setNotificationContent(*current.vpn);
    }
    if (alive.expired() || m_cancelRequested) {
        co_return;
    }
    // On success the button is left to onConnection. A false result returns it to idle and tells
    // the presser; an exception is handled by idleOnFailure around this call.
    const bool started = co_await m_dependencies.startVpn(current);
    if (!started && !alive.expired()) {
        show(StartButtonStatus::idle, false);
        if (m_noServer) {
            m_noServer();
        }
    }
}

// The flag is set before the stop begins, so a start that is still waiting ends at its next check
// and does not reach the core.
void StartButtonNotifier::cancelConnect() {
    m_cancelRequested = true;
    spawnGuarded(stopTriggered());
}

QCoro::Task<void> StartButtonNotifier::stopTriggered() {
    // If this is 3 and a start during the stop raises the counter to 4, the stop leaves the button
    // to that start.
    const std::uint64_t startsBefore = m_starts;
    show(m_dependencies.visible->state().status, true);
    if (m_dependencies.searchRunsForStart()) {
        m_dependencies.stopSearch();
    }
    auto stopping = m_dependencies.stopVpn();
    auto stoppingUnlessGone = idleOnFailure(std::move(stopping));
    const bool alive = co_await std::move(stoppingUnlessGone);
    // A start pressed while the core was being stopped owns the button now.
    if (alive && m_starts == startsBefore) {
        show(StartButtonStatus::idle, false);
    }
}

// Stores the new server before stopping, so the start that follows picks it up. It then waits one
// second after the stop, and the wait yields false if this object goes away meanwhile.
QCoro::Task<void> StartButtonNotifier::changeVPNTrigger(CurrentVpnState current) {
    show(StartButtonStatus::connecting, true);
    m_current = std::move(current);
    auto stopping = m_dependencies.stopVpn();
    auto stoppingUnlessGone = idleOnFailure(std::move(stopping));
    const bool stopped = co_await std::move(stoppingUnlessGone);
    if (!stopped) {
        co_return;
    }
    auto pause = m_dependencies.clock->sleepFor(std::chrono::seconds(1), m_life.watch());
    const bool alive = co_await std::move(pause);
    if (alive) {
        co_await startTriggered();
    }
}

void StartButtonNotifier::onConnection(const VpnConnectorState& state) {
    // Recorded before any return, because startTriggered relies on the latest state even when the
    // button is not moved.
    m_lastConnection = state.state;
    if (m_dependencies.searchRunsForStart()) {
        return;
    }
    if (state.state == VpnState::lost) {
        show(StartButtonStatus::connecting, true);
        return;
    }
    // States in between leave the button as it is.
    if (state.state != VpnState::started && state.state != VpnState::stopped) {
        return;
    }
    show(state.state == VpnState::started ? StartButtonStatus::connected : StartButtonStatus::idle,
         false);
    // The core came up although the user had cancelled, so it is stopped again.
    if (m_cancelRequested && state.state == VpnState::started) {
        spawnGuarded(stopTriggered());
    }
}
