#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/settings/settings_state.h"
#include "core/system/custom_proxy_manager.h"
#include "core/utils/connectivity.h"
#include "core/utils/device_information.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/statistic.h"
#include "shared_channel/variable.h"
#include "shared_channel/vpn_channel.h"

class CrashReporter;

// The one connection through the native core: starts and stops it, asks the core every 2 s
// whether it is connected and moves the state by the answer, follows the traffic rates and the
// duration every second, stops when the network goes, and pushes one connection event when a
// started connection first comes up. The core says "connected" while traffic passes through the
// server; one it reports lost is `lost` (its core runs on and keeps checking) until traffic passes
// again or the user stops; one whose core has ended is stopped and marked lost. While the core
// replaces a lost server's core by another server's, the connection stays lost; when it reports the
// move, the new server and the started state are one change (the core moves only to a server that
// a site answered through), so that no state names one server with the state of the other.
//
// A core that runs but has not been judged yet ("starting") keeps a connection on its way
// starting, also past a start's grace, with the desktop pointed at it. An answer of the core is
// taken for the connection it was asked about: one that comes after a start, a stop or a switch
// is dropped.
//
// In proxy mode the desktop's proxy follows what the polls see: set at the start, kept while the
// connection is lost (the user's traffic goes nowhere rather than around the server), cleared when
// the core is seen gone or stopped (also when stopping the core failed), set again when a dropped
// connection is seen up again. So it never stays pointed at a port nobody listens on.
//
// The notifier lives for the run (an idle one would stop polling). All time is read and waited
// through the clock.
class VpnConnectorNotifier final : public StateNotifier<VpnConnectorState> {
public:
    static constexpr std::chrono::seconds pollInterval{2};
    static constexpr std::chrono::seconds statisticsInterval{1};
    // While a start is younger than this, answers other than "connected" are not believed.
    static constexpr std::chrono::seconds startGrace{5};

    struct Dependencies {
        std::shared_ptr<VpnChannel> channel;
        std::shared_ptr<SharedPreferencesRepository> preferences;
        std::shared_ptr<VpnConnectionStatusNotifier> connectionStatus;
        std::shared_ptr<GeoDatRepository> geoData;
        std::shared_ptr<CustomProxyManager> systemProxy;
        // Not given: network changes are not followed.
        std::shared_ptr<Connectivity> connectivity;
        // Not given: the event's device description is empty.
        std::shared_ptr<DeviceInformation> device;
        // The web socket's two uses here: a variable to the core, and the traffic figures.
        std::function<void(const Json& variable)> sendVariable;
        std::function<Subscription(std::function<void(const Statistic&)>)> listenToStatistic;
        // The core's reports over the web socket; of them, this follows the switches of the
        // server. Not given: a connection stays on the server it was started with.
        std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
        // The stored server of an id; nothing when there is none.
        std::function<std::optional<Vpn>(const std::string& id)> findServer;
        // Hands one connection event to the maker's log service without waiting.
        std::function<void(Json event)> trackEvent;
        // Not given: a failing connection event is only logged.
        std::shared_ptr<CrashReporter> crashReporter;
        // Tells the user why the core refused a start (the core's own words); not given: the
        // refusal is only logged.
        std::function<void(const std::string& reason)> reportStartFailure;
        // The sites through which the core checks an idle connection; not given: the core's own.
        std::function<QCoro::Task<std::vector<std::string>>()> checkSites;
        std::string appVersion;
        Clock* clock = &Clock::system();
        // A notification id from 0 to 899,999; uniformly random when not given.
        std::function<std::int64_t()> drawNotificationId;
    };

    // Takes the stored notification id and connection date, polls once and starts the timers
    // (on the next turn of the event loop).
    explicit VpnConnectorNotifier(Dependencies dependencies);
    ~VpnConnectorNotifier() override;
    Q_DISABLE_COPY_MOVE(VpnConnectorNotifier)

    // Starts a connection to the current server: false without one, true otherwise, also when
    // the core refused (the polls then tell). Throws when the country rules cannot be read or the
    // server's specification cannot be built.
    QCoro::Task<bool> start(CurrentVpnState current, SettingsState settings);
    // Ends the connection and clears the desktop's proxy; a start made before the core has
    // answered keeps its own state.
    QCoro::Task<void> stop();
    // One poll of the core; true when the state is started afterwards.
    QCoro::Task<bool> isConnected();
    // The core's answer to connectedVpn as text.
    QCoro::Task<std::optional<std::string>> invokeConnectedVpn();
    // True unless the settings ask for VPN mode without the core's administrator rights.
    QCoro::Task<bool> appRunAsRootInVPNMode(SettingsState settings);
    // Pushes the event of a connect request that found no server to connect.
    QCoro::Task<void> pushFailedConnection(SettingsState settings);
    void setNotificationContent(std::string_view actionTitle, std::string_view contentText,
                                std::string_view contentTitle);
    void onConnectivityChange(const std::vector<ConnectionType>& results);

    // A server the connection has run through since its start, by id: the name of a server whose
    // row an update has replaced or deleted meanwhile is still known. None for another id.
    std::optional<Vpn> serverUsed(const std::string& id) const;

    // The event waiting to be pushed when the connection comes up (a test's view).
    const std::optional<Json>& pendingConnectionEvent() const { return m_pendingConnectionEvent; }

private:
    QCoro::Task<void> init();
    QCoro::Task<void> pollEvery();
    QCoro::Task<void> tickEvery();
    QCoro::Task<void> poll();
    void watchVpnSpeed();
    void onStatistic(const Statistic& statistic);
    void onServerSwitch(const ServerSwitch& change);
    QCoro::Task<void> clearState();
    QCoro::Task<void> createConnectionEventLog(SettingsState settings, std::optional<Vpn> vpn,
                                               std::optional<VpnStatus> vpnStatus);
    void trackConnectionEvent(bool isConnected);
    // A failure of the connection event: logged at fine and reported as "Error in <step>: …".
    void reportEventFailure(const char* step, const std::exception& error);
    QCoro::Task<void> followWithSystemProxy(bool connected);
    void change(VpnConnectorState::Changes changes);
    std::chrono::milliseconds startStopwatchElapsed() const;

    Dependencies m_dependencies;
    Clock& m_clock;
    // The life of this notifier for its coroutines: gone, they end at their next step.
    QObject m_context;
    Subscription m_statistics;
    Subscription m_variables;
    // Counts the starts, stops and switches: a poll's answer is for the connection it was asked
    // about.
    std::uint64_t m_connection = 0;
    // Counts the starts: a stop that a start overtook leaves the state to the start.
    std::uint64_t m_starts = 0;
    std::optional<std::string> m_followedServerId;
    // The servers of the connection since its start, the latest last.
    std::vector<Vpn> m_serversUsed;
    std::optional<Json> m_pendingConnectionEvent;
    // The stopwatch of the latest start: running since, or stopped at its reading.
    std::optional<Clock::TimePoint> m_startRunningSince;
    std::chrono::milliseconds m_startStoppedAt{0};
    bool m_timersStarted = false;
    bool m_polling = false;
    // The HTTP port of a connection started in proxy mode, and whether the desktop points at it.
    std::optional<int> m_proxyPort;
    std::optional<CustomProxyManager::Credentials> m_proxyCredentials;
    bool m_systemProxySet = false;
};
