/*
 * Keeps the connection's state in step with the core host. start() and stop() send the commands,
 * but it is the repeated poll, isConnected(), that turns starting into started, lost or stopped,
 * and then updates the connection status and the desktop's proxy; switch reports and connectivity
 * changes also act on the state. m_connection grows with a start, a stop or an accepted switch,
 * which lets a poll recognise an answer that has become outdated. start() also prepares a
 * connection event that the poll sends once the connection is up.
 */
#include "feature/connection/vpn_connector_notifier.h"

#include <utility>

#include <QPointer>
#include <QRandomGenerator>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "core/services/crash_reporter.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/utils.h"
#include "shared_channel/channel_answers.h"
#include "shared_channel/channel_error.h"
#include "shared_channel/variable.h"

namespace {

const Logger& vpnConnectorNotifierLog() {
    return Logger::get("VpnConnectorNotifier");
}

constexpr std::int64_t notificationIdCount = 900'000;

// The upper bound is exclusive, so ids run from 0 to 899999.
std::int64_t randomNotificationId() {
    return QRandomGenerator::global()->bounded(static_cast<qint64>(notificationIdCount));
}

// Marks a poll as running for its whole life, on every path; a notifier that went meanwhile is
// not touched.
class PollMark final {
public:
    PollMark(const QPointer<QObject>& alive, bool& polling) : m_alive(alive), m_polling(polling) {
        m_polling = true;
    }
    ~PollMark() {
        if (m_alive) {
            m_polling = false;
        }
    }
    Q_DISABLE_COPY_MOVE(PollMark)

private:
    // A reference, so the pointer it names must outlive the mark.
    const QPointer<QObject>& m_alive;
    bool& m_polling;
};

std::string failureText(const std::string& action, const std::exception& error) {
    return "Failed to " + action + ": '" + std::string(error.what()) + "'.";
}

// The local proxy asks for a user name and password when the settings say so and name a user,
// as the core host reads the same settings.
std::optional<CustomProxyManager::Credentials> localProxyCredentials(
    const SettingsState& settings) {
    // An empty user name counts as none, while an empty password is accepted as long as one is
    // set.
    if (!settings.authUsernamePassword() || !settings.username() || settings.username()->empty() ||
        !settings.password()) {
        return std::nullopt;
    }
    return CustomProxyManager::Credentials{*settings.username(), *settings.password()};
}

}  // namespace

VpnConnectorNotifier::VpnConnectorNotifier(Dependencies dependencies)
    : StateNotifier(VpnConnectorState{}),
      m_dependencies(std::move(dependencies)),
      m_clock(*m_dependencies.clock) {
    // Filled in here so that isConnected() can call it without a check.
    if (!m_dependencies.drawNotificationId) {
        m_dependencies.drawNotificationId = randomNotificationId;
    }
    if (m_dependencies.listenToVariables) {
        m_variables = m_dependencies.listenToVariables([this](const Variable& variable) {
            if (variable.name != VariableName::serverSwitch) {
                return;
            }
            if (const auto change = ServerSwitch::fromText(variable.value)) {
                onServerSwitch(*change);
            }
        });
    }
    // After the constructor, so that whoever made the notifier sees its first state.
    QMetaObject::invokeMethod(
        &m_context, [this] { spawnGuarded(init()); }, Qt::QueuedConnection);
}

VpnConnectorNotifier::~VpnConnectorNotifier() = default;

void VpnConnectorNotifier::change(VpnConnectorState::Changes changes) {
    setState(state().copyWith(std::move(changes)));
}

std::chrono::milliseconds VpnConnectorNotifier::startStopwatchElapsed() const {
    // Once stopped, the stopwatch keeps returning the time it was stopped at; only a new start
    // sets it back to zero.
    if (!m_startRunningSince) {
        return m_startStoppedAt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() -
                                                                 *m_startRunningSince);
}

QCoro::Task<void> VpnConnectorNotifier::init() {
    const QPointer<QObject> alive = &m_context;
    const auto& preferences = *m_dependencies.preferences;
    // The stored id and date let a connection that outlived the app go on with its old start time:
    // if it began an hour ago and the core answers "connected", the duration resumes at one hour.
    // If the core answers that nothing runs, the first poll clears both again.
    const auto storedDate = preferences.getLastVPNConnectionDate();
    change({.notificationId = preferences.getLastNotificationId(),
            .connectionDateTime =
                storedDate ? std::optional(DateTime::fromMillisecondsSinceEpoch(*storedDate))
                           : std::nullopt});
    co_await isConnected();
    if (!alive) {
        co_return;
    }
    // Keeps a second init() from starting a second pair of loops.
    if (!m_timersStarted) {
        m_timersStarted = true;
        spawnGuarded(pollEvery());
        spawnGuarded(tickEvery());
    }
    // Connected only after the first poll, so a connectivity change is judged against a state the
    // core has confirmed. With m_context as receiver, Qt drops the connection when that object is
    // destroyed.
    if (m_dependencies.connectivity) {
        QObject::connect(
            m_dependencies.connectivity.get(), &Connectivity::connectivityChanged, &m_context,
            [this](const std::vector<ConnectionType>& results) { onConnectivityChange(results); });
    }
}

QCoro::Task<void> VpnConnectorNotifier::pollEvery() {
    const QPointer<QObject> alive = &m_context;
    while (true) {
        const bool awake = co_await m_clock.sleepFor(pollInterval, alive);
        // A false result ends the loop before any member is touched.
        if (!awake) {
            co_return;
        }
        // A slow core must not get a second question while the first is open: both answers
        // would move the state and could push the connection event twice.
        if (!m_polling) {
            // Spawned and not awaited, so a slow answer does not delay the loop; m_polling then
            // makes the following rounds skip.
            spawnGuarded(isConnected());
        }
    }
}

QCoro::Task<void> VpnConnectorNotifier::tickEvery() {
    const QPointer<QObject> alive = &m_context;
    while (true) {
        const bool awake = co_await m_clock.sleepFor(statisticsInterval, alive);
        if (!awake) {
            co_return;
        }
        watchVpnSpeed();
        // Recomputed from the start date each time instead of adding up ticks, so late or missed
        // ticks cause no drift.
        if (state().connectionDateTime) {
            const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
                m_clock.now() - state().connectionDateTime->instant());
            change({.duration = std::optional(since)});
        }
    }
}

// The result says only that there was a server to start. It is true even when the core refuses the
// command or the notifier goes away halfway. The parameters are taken by value because the
// coroutine still needs them after its waits.
QCoro::Task<bool> VpnConnectorNotifier::start(CurrentVpnState current, SettingsState settings) {
    if (!current.vpn) {
        co_return false;
    }
    const QPointer<QObject> alive = &m_context;
    const auto channel = m_dependencies.channel;
    // Makes the answer of a poll already open outdated, so it cannot overwrite the starting state
    // set below.
    ++m_connection;
    ++m_starts;
    m_startRunningSince = m_clock.now();
    m_startStoppedAt = std::chrono::milliseconds(0);
    // Begins the list anew with this start's server; onServerSwitch() appends to it and
    // serverUsed() searches it.
    m_serversUsed = {*current.vpn};
    change({.state = VpnState::starting,
            .socksPort = settings.socksProxyPort(),
            .connectionLost = false,
            .server = current.vpn});
    // The state already reads starting while the rules load, so polls can run during this wait;
    // the grace period measured from above keeps them from judging the start too early.
    const auto geoData = m_dependencies.geoData;
    auto loading = geoData->loadActiveCountryRules();
    const GeoCountryRules rules = co_await std::move(loading);
    if (!alive) {
        co_return true;
    }

    VpnConfig config = VpnConfig::fromJson(current.vpn->config);
    config.prepare(settings, rules);
    config.initializeConfig(V2Ray::LogLevel::info);
    // Serialised once, so the variable and the "setting" argument carry the same text.
    const std::string settingsText = settings.toJson().dump();
    m_dependencies.sendVariable(
        Variable{.name = VariableName::settings, .value = settingsText}.toJson());
    // Runs beside the start, so collecting device information does not hold the connection up.
    spawnGuarded(createConnectionEventLog(settings, current.vpn, current.vpnStatus));

    std::optional<std::string> checkSites;
    if (m_dependencies.checkSites) {
        auto reading = m_dependencies.checkSites();
        checkSites = Json(co_await std::move(reading)).dump();
        if (!alive) {
            co_return true;
        }
    }
    // Refers into config, which must stay alive until the arguments are built. A configuration
    // without outbounds gives an empty tag.
    const auto& outbounds = config.config().outbounds;
    VpnChannel::Arguments arguments{
        {"config", config.configString()},
        {"setting", settingsText},
        {"vpnId", current.vpn->id.value_or("")},
        {"tagBound", outbounds.empty() ? std::string() : outbounds.front().tag},
        {"autoSwitch", settings.automaticallySwitchToAvailableVPN() ? "1" : "0"},
    };
    if (checkSites) {
        arguments.emplace("checkSites", std::move(*checkSites));
    }
    const bool proxyMode = settings.mode() == ConnectionMode::proxy;
    // Outside proxy mode the port stays empty, and an empty port makes followWithSystemProxy()
    // leave the desktop's settings alone.
    m_proxyPort = proxyMode ? parseDecimalInt(settings.httpProxyPort()) : std::nullopt;
    m_proxyCredentials = localProxyCredentials(settings);
    // The desktop counts as not yet pointed at this start's port, even if an earlier connection
    // had set one.
    m_systemProxySet = false;

    std::string logText;
    bool started = false;
    // A failed command is logged and reported but does not change the state here. The polls settle
    // that: during the grace they leave it starting, and after it they move it to stopped if the
    // core has nothing running.
    try {
        std::string method = "startVpn";
        auto invocation = channel->invoke(std::move(method), std::move(arguments));
        const QVariant answer = co_await std::move(invocation);
        logText = "The VPN command is " + ChannelAnswers::text(answer) + ".";
        started = true;
    } catch (const ChannelError& error) {
        logText = failureText("start VPN", error);
        if (m_dependencies.reportStartFailure) {
            m_dependencies.reportStartFailure(error.what());
        }
    }
    if (!alive) {
        co_return true;
    }
    // The desktop is pointed at the port only after the core took the command; before that, its
    // traffic would go to a port nobody serves.
    if (started && m_proxyPort) {
        try {
            const auto systemProxy = m_dependencies.systemProxy;
            auto setting = systemProxy->setAsSystemProxy(*m_proxyPort, m_proxyCredentials);
            co_await std::move(setting);
            if (!alive) {
                co_return true;
            }
            m_systemProxySet = true;
        } catch (const std::exception& error) {
            // m_systemProxySet stays false after a failure, so a later poll tries again through
            // followWithSystemProxy().
            logText = failureText("start VPN", error);
        }
    }
    vpnConnectorNotifierLog().fine(logText);
    co_return true;
}

QCoro::Task<void> VpnConnectorNotifier::stop() {
    const QPointer<QObject> alive = &m_context;
    const auto channel = m_dependencies.channel;
    const auto systemProxy = m_dependencies.systemProxy;
    ++m_connection;
    // m_starts is compared and not m_connection, because a second stop() raises m_connection too
    // and is no restart.
    const std::uint64_t startsBefore = m_starts;
    change({.state = VpnState::stopping});
    std::string logText;
    try {
        std::string method = "stopVpn";
        auto invocation = channel->invoke(std::move(method), {});
        const QVariant answer = co_await std::move(invocation);
        logText = "The VPN command is " + ChannelAnswers::text(answer) + ".";
    } catch (const ChannelError& error) {
        logText = failureText("stop VPN", error);
    }
    // Also when the core could not be told: a core that is gone leaves the desktop pointed at a
    // dead port otherwise.
    try {
        auto cleaning = systemProxy->cleanSystemProxy();
        co_await std::move(cleaning);
    } catch (const std::exception& error) {
        vpnConnectorNotifierLog().warning("Clearing the system proxy failed", error);
    }
    // Checked only after the proxy has been cleared: that work uses local copies and must finish
    // even when the notifier is gone.
    if (!alive) {
        co_return;
    }
    m_systemProxySet = false;
    if (m_starts != startsBefore) {
        // Started again while the core was being stopped: the state and the local proxy's port
        // are the new connection's, and the desktop is pointed at it again once it is seen up.
        vpnConnectorNotifierLog().fine(logText);
        co_return;
    }
    // Without a port, later polls no longer touch the system proxy, which the user may now set for
    // something else.
    m_proxyPort.reset();
    change({.state = VpnState::stopped, .connectionLost = false});
    co_await clearState();
    vpnConnectorNotifierLog().fine(logText);
}

QCoro::Task<std::optional<std::string>> VpnConnectorNotifier::invokeConnectedVpn() {
    const auto channel = m_dependencies.channel;
    std::string method = "connectedVpn";
    auto invocation = channel->invoke(std::move(method), {});
    const QVariant answer = co_await std::move(invocation);
    // A null answer becomes an empty optional, which equals none of the status words that
    // isConnected() compares with.
    if (answer.isNull()) {
        co_return std::nullopt;
    }
    co_return ChannelAnswers::text(answer);
}

QCoro::Task<bool> VpnConnectorNotifier::isConnected() {
    const QPointer<QObject> alive = &m_context;
    // Must be declared after alive: locals are destroyed in reverse order, and the mark's
    // destructor still reads that pointer.
    const PollMark mark(alive, m_polling);
    const std::uint64_t askedAbout = m_connection;
    // The answer is of a connection that a start, a stop or a switch has replaced meanwhile.
    const auto outdated = [&] { return !alive || askedAbout != m_connection; };
    // What an outdated poll returns: the state as it now stands, with nothing changed. The test of
    // alive comes first, since state() must not be read on a notifier that is gone.
    const auto startedNow = [&] { return alive && state().state == VpnState::started; };
    bool connected = false;
    bool reportedLost = false;
    bool onItsWay = false;
    try {
        // During the grace only "connected" is acted on. Any other answer returns false and leaves
        // the state starting, so a core still coming up is not taken for a failed start.
        if (startStopwatchElapsed() < startGrace && state().state == VpnState::starting) {
            auto asking = invokeConnectedVpn();
            const auto early = co_await std::move(asking);
            if (outdated()) {
                co_return startedNow();
            }
            if (early != "connected") {
                co_return false;
            }
        }
        // The start has now been judged, so the stopwatch is frozen. If the grace has passed, its
        // reading stays past it and later polls skip the early question.
        if (m_startRunningSince) {
            m_startStoppedAt = startStopwatchElapsed();
            m_startRunningSince.reset();
        }
        // After an early "connected" the core is asked again, and this second answer is the one
        // that decides.
        auto asking = invokeConnectedVpn();
        const auto answer = co_await std::move(asking);
        if (outdated()) {
            co_return startedNow();
        }
        // The core runs and has not been judged yet.
        onItsWay = answer == "starting";
        // A connection that the core has moved to a server it found answering is up while the
        // new server's first check is on its way.
        connected = answer == "connected" || (onItsWay && state().state == VpnState::started);
        reportedLost = answer == "lost";
    } catch (const ChannelError& error) {
        // Without an answer all three flags stay false, so a poll that is still current falls to
        // the last branch below, as if the core were gone. This holds during the grace too.
        vpnConnectorNotifierLog().fine(failureText("poll VPN", error));
        if (outdated()) {
            co_return startedNow();
        }
    }
    if (connected) {
        const VpnState before = state().state;
        // Coming back from lost is the same connection resumed, so it sends no second event.
        if (before == VpnState::stopped || before == VpnState::starting) {
            trackConnectionEvent(true);
        }
        change({.state = VpnState::started, .connectionLost = false});
        // An id restored by init() or drawn earlier is kept, and a new one is saved so that it
        // survives a restart of the app.
        if (!state().notificationId) {
            const std::int64_t id = m_dependencies.drawNotificationId();
            m_dependencies.preferences->setLastNotificationId(id);
            change({.notificationId = std::optional(id)});
        }
        // Set only when missing: a connection that was lost and recovers keeps its first date, and
        // its duration covers the gap.
        if (!state().connectionDateTime) {
            const DateTime now = DateTime::fromClock(m_clock.now());
            change({.connectionDateTime = std::optional(now)});
            m_dependencies.preferences->setLastVPNConnectionDate(now.millisecondsSinceEpoch());
        }
    } else if ((reportedLost || (onItsWay && state().state == VpnState::lost)) &&
               state().state != VpnState::stopping && state().state != VpnState::stopped) {
        // The core runs on and keeps checking: the desktop keeps pointing at it, so that nothing
        // goes out around the server unasked, until traffic passes again or the user stops. A
        // lost connection whose core is being replaced by the next server's is retried still.
        change({.state = VpnState::lost, .connectionLost = true});
    } else if (onItsWay && state().state == VpnState::starting) {
        // Also past a start's grace: the core is up and its first check is on its way.
    } else {
        // A stop on its way is the user's, not a loss.
        const VpnState before = state().state;
        // Started followed by no usable answer gives stopped with connectionLost true. The flag
        // then holds itself through later polls, as the old value is part of the condition, until
        // start(), stop() or a working connection clears it. A start that never came up ends as
        // stopped without a loss.
        const bool lost = before != VpnState::stopping &&
                          (state().connectionLost || reportedLost || before == VpnState::started ||
                           before == VpnState::lost);
        change({.state = VpnState::stopped, .connectionLost = lost});
        co_await clearState();
        if (!alive) {
            co_return false;
        }
    }
    // Copied before the last wait, so that the return below needs no member of a notifier that may
    // be gone by then.
    const bool started = state().state == VpnState::started;
    m_dependencies.connectionStatus->update(started, state().socksPort);
    // Lost and starting count as connected here, so the desktop is not taken off the local port in
    // between; only a stopped or stopping connection clears it.
    auto following = followWithSystemProxy(connected || state().state == VpnState::lost ||
                                           state().state == VpnState::starting);
    co_await std::move(following);
    co_return started;
}

QCoro::Task<void> VpnConnectorNotifier::followWithSystemProxy(bool connected) {
    // Nothing to do when no port is managed, or when the desktop already matches, which spares a
    // system call on each poll.
    if (!m_proxyPort || connected == m_systemProxySet) {
        co_return;
    }
    const QPointer<QObject> alive = &m_context;
    const auto systemProxy = m_dependencies.systemProxy;
    const int port = *m_proxyPort;
    try {
        if (connected) {
            auto setting = systemProxy->setAsSystemProxy(port, m_proxyCredentials);
            co_await std::move(setting);
        } else {
            auto cleaning = systemProxy->cleanSystemProxy();
            co_await std::move(cleaning);
        }
        // Recorded only after success. After an exception the old value remains, still differs
        // from the wanted one, and makes the next poll try again.
        if (alive) {
            m_systemProxySet = connected;
        }
    } catch (const std::exception& error) {
        vpnConnectorNotifierLog().warning("The system proxy could not follow the connection",
                                          error);
    }
}

void VpnConnectorNotifier::watchVpnSpeed() {
    // Called on each tick, so a subscription that is missing or has ended is made anew.
    if (!m_statistics.isActive() && m_dependencies.listenToStatistic) {
        m_statistics = m_dependencies.listenToStatistic(
            [this](const Statistic& statistic) { onStatistic(statistic); });
    }
    // Read again on each tick, so after a change of the current server the speeds follow it within
    // one statisticsInterval.
    m_followedServerId = m_dependencies.preferences->getCurrentVpnId();
}

void VpnConnectorNotifier::onStatistic(const Statistic& statistic) {
    // Figures for another server, or those arriving before the first tick has set the id, are
    // ignored.
    if (!m_followedServerId || statistic.id != *m_followedServerId) {
        return;
    }
    change(
        {.upStreamSpeed = std::optional(static_cast<double>(statistic.currentUpLink.value_or(0))),
         .downStreamSpeed =
             std::optional(static_cast<double>(statistic.currentDownLink.value_or(0)))});
}

// Moves the state to the server the core has already switched to. With server "a" in the state, a
// report of a move from "b" is ignored; with no server in the state, as when the core was found
// already running, there is nothing to compare and the report is accepted.
void VpnConnectorNotifier::onServerSwitch(const ServerSwitch& moved) {
    // A report of a connection the user has ended, or of another one than this, changes nothing.
    if (moved.foundNone() || !isRunning(state().state) ||
        (state().server && state().server->id.value_or("") != moved.from)) {
        return;
    }
    // A poll still open asked about the server just left; its answer must not undo the state set
    // below.
    ++m_connection;
    std::optional<Vpn> next =
        m_dependencies.findServer ? m_dependencies.findServer(moved.to) : std::nullopt;
    // A server that cannot be found is not remembered, but the state still becomes started, since
    // the core has moved in any case.
    if (next) {
        m_serversUsed.push_back(*next);
    }
    // The core moved only to a server that a site answered through, a moment ago: the connection
    // is up, while the new server's own first check is on its way.
    change({.state = VpnState::started, .connectionLost = false, .server = std::move(next)});
    m_dependencies.connectionStatus->update(true, state().socksPort);
}

std::optional<Vpn> VpnConnectorNotifier::serverUsed(const std::string& id) const {
    // Searched from the newest entry, so a server used twice gives its latest row: among A, B and
    // a newer A, the id of A finds the last one. Only servers used since the latest start are
    // held.
    for (auto used = m_serversUsed.rbegin(); used != m_serversUsed.rend(); ++used) {
        if (used->id && *used->id == id) {
            return *used;
        }
    }
    return std::nullopt;
}

void VpnConnectorNotifier::onConnectivityChange(const std::vector<ConnectionType>& results) {
    // Acts only when the first entry is None; an empty list says nothing. A connection still
    // starting is left to its polls.
    if (!results.empty() && results.front() == ConnectionType::None &&
        (state().state == VpnState::started || state().state == VpnState::lost)) {
        spawnGuarded(stop());
    }
}

QCoro::Task<void> VpnConnectorNotifier::clearState() {
    // The desktop shows no connection notification, so there is none to withdraw.
    change({.notificationId = std::optional<std::int64_t>(),
            .connectionDateTime = std::optional<DateTime>(),
            .duration = std::optional<std::chrono::microseconds>()});
    // The stored values go together with those in the state, or init() would bring back the date
    // of an ended connection when the app next runs.
    m_dependencies.preferences->removeLastNotificationId();
    m_dependencies.preferences->removeLastVPNConnectionDate();
    co_return;
}

QCoro::Task<bool> VpnConnectorNotifier::appRunAsRootInVPNMode(SettingsState settings) {
    // Other modes need no administrator rights, so the host is not asked. In VPN mode a
    // ChannelError from the question passes on to the caller.
    if (settings.mode() != ConnectionMode::vpn) {
        co_return true;
    }
    const auto channel = m_dependencies.channel;
    std::string method = "isAdmin";
    auto invocation = channel->invoke(std::move(method), {});
    const QVariant answer = co_await std::move(invocation);
    co_return ChannelAnswers::isTrue(answer);
}

QCoro::Task<void> VpnConnectorNotifier::pushFailedConnection(SettingsState settings) {
    const QPointer<QObject> alive = &m_context;
    // Awaited, unlike in start(), because the event must be complete before it is tracked. With no
    // server given, its "vpn_server" is an empty text.
    auto describing = createConnectionEventLog(std::move(settings), std::nullopt, std::nullopt);
    co_await std::move(describing);
    if (alive) {
        trackConnectionEvent(false);
    }
}

// All three parameters have the same type, and the action title comes first, so swapped arguments
// would compile unnoticed.
void VpnConnectorNotifier::setNotificationContent(std::string_view actionTitle,
                                                  std::string_view contentText,
                                                  std::string_view contentTitle) {
    auto& preferences = *m_dependencies.preferences;
    preferences.setNotificationContentTitle(contentTitle);
    preferences.setNotificationContentText(contentText);
    preferences.setNotificationActionTitle(actionTitle);
}

QCoro::Task<void> VpnConnectorNotifier::createConnectionEventLog(
    SettingsState settings, std::optional<Vpn> vpn, std::optional<VpnStatus> vpnStatus) {
    const QPointer<QObject> alive = &m_context;
    try {
        std::string deviceInfo;
        // Without a device source the event is still built, with an empty "device_info".
        if (const auto device = m_dependencies.device) {
            auto describing = Utils::getDeviceInfo(*device);
            deviceInfo = co_await std::move(describing);
            if (!alive) {
                co_return;
            }
        }
        const auto location = m_dependencies.preferences->getMyLocationInfo();
        std::string server;
        // The server is stored as JSON text inside the event, not as a nested object. An unknown
        // speed or id is written as null, so the keys are present either way.
        if (vpn) {
            Json map = Json::object();
            map["ip"] = vpn->ip;
            map["port"] = vpn->port;
            map["speed"] = vpnStatus && vpnStatus->yourSpeed ? Json(*vpnStatus->yourSpeed) : Json();
            map["id"] = vpn->id ? Json(*vpn->id) : Json();
            server = map.dump();
        }
        // The log service learns which settings were used, not the local proxy's credentials.
        const SettingsState shared =
            settings.copyWith({.username = std::nullopt, .password = std::nullopt});
        Json event = Json::object();
        event["action"] = "startVpn";
        event["vpn_server"] = server;
        event["ip_info"] = location ? location->dump() : std::string();
        event["app_version"] = m_dependencies.appVersion;
        event["device_info"] = deviceInfo;
        event["settings"] = shared.toJson().dump();
        // Replaces any event prepared before, so the next call of trackConnectionEvent() describes
        // the latest attempt.
        m_pendingConnectionEvent = std::move(event);
    } catch (const std::exception& error) {
        reportEventFailure("createConnectionEventLog", error);
    }
}

void VpnConnectorNotifier::reportEventFailure(const char* step, const std::exception& error) {
    vpnConnectorNotifierLog().fine(std::string(step) + ": " + error.what());
    // The report is spawned, so neither the connection nor the caller waits for it.
    if (m_dependencies.crashReporter) {
        spawnGuarded(m_dependencies.crashReporter->captureException(
            std::string("Error in ") + step + ": " + error.what() + ".", {}));
    }
}

void VpnConnectorNotifier::trackConnectionEvent(bool isConnected) {
    // There is no event when the core was found running without a start() by this notifier.
    if (!m_pendingConnectionEvent) {
        return;
    }
    try {
        Json event = std::exchange(m_pendingConnectionEvent, Json::object()).value();
        event["is_connected"] = isConnected ? 1 : 0;
        if (m_dependencies.trackEvent) {
            m_dependencies.trackEvent(std::move(event));
        }
    } catch (const std::exception& error) {
        // An exception from the tracker stops here; otherwise it would break off the poll that had
        // just seen the connection come up.
        reportEventFailure("trackConnectionEvent", error);
    }
}
