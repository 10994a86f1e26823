/*
 * Answers the application's method calls by running proxy core processes, and sends events back
 * through a socket server. invoke dispatches each call; initializeCore has to succeed before a
 * session or a measurement can start. A session is built by makeSession and put in place by
 * replaceSession under a mutex that stopVpn shares, and when its traffic is lost switchServer may
 * measure other servers and move to one. Measurements run beside the session, each in its own core
 * or through a shared MeasurementCore. Coroutines can outlive the host, so they hold a QPointer to
 * it and test it after waiting; loopback ports come from m_ports and are handed back there.
 */
#include "platform/core_host/core_host.h"

#include <array>

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QUrl>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/logging/logger.h"
#include "core/utils/integer_text.h"
#include "core/utils/secure_random.h"
#include "platform/core_host/core_configuration.h"
#include "platform/core_host/core_features.h"
#include "platform/core_host/held_ports.h"
#include "platform/core_host/server_diagnosis.h"
#include "platform/core_host/server_handshake.h"
#include "shared_channel/channel_error.h"
#include "shared_channel/encoded_json.h"
#include "shared_channel/response_command.h"
#include "shared_channel/server_problem_report.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/variable.h"

namespace {

using std::chrono::milliseconds;

// The application's log, as against writeLog, which writes to the core's log file.
const Logger& coreHostLog() {
    return Logger::get("CoreHost");
}

std::string argument(const VpnChannel::Arguments& arguments, const std::string& key) {
    // Absent and empty arguments look alike to the callers; checkUrls, where the difference
    // matters, searches the map itself.
    const auto it = arguments.find(key);
    return it == arguments.end() ? std::string() : it->second;
}

// A configuration the core can run, or the ChannelError that says why not.
Json supportedConfiguration(const std::string& text) {
    // Failures leave as ChannelError, the one type that callers catch when they skip a bad
    // configuration and go on.
    Json configuration;
    try {
        configuration = CoreConfiguration::parse(text);
    } catch (const ArgumentError& error) {
        throw ChannelError(error.what());
    }
    if (const auto refusal = CoreFeatures::refusal(configuration)) {
        throw ChannelError(*refusal);
    }
    return CoreConfiguration::withoutFakeDns(std::move(configuration));
}

struct SessionSettings {
    bool vpnMode = true;
    std::optional<std::pair<std::string, std::string>> credentials;
};

// The parts of the settings record's wire form that the host acts on.
SessionSettings readSettings(const std::string& text) {
    Json settings;
    try {
        settings = StrictJson::parseObject(text);
    } catch (const AppError&) {
        throw ChannelError("Argument \"setting\" is not a JSON object");
    }
    SessionSettings result;
    const auto mode = settings.find("mode");
    // VPN mode is the default: only the exact text "proxy" turns it off, and an absent or mistyped
    // mode leaves it on.
    result.vpnMode =
        mode == settings.end() || !mode->is_string() || mode->get<std::string>() != "proxy";
    const auto flag = settings.find("authUsernamePassword");
    const auto user = settings.find("username");
    const auto password = settings.find("password");
    // Credentials need the flag set to true, a user name that is not empty and a password that is
    // text, though it may be empty. If one of these fails, the inbounds keep what the
    // configuration says.
    if (flag != settings.end() && flag->is_boolean() && flag->get<bool>() &&
        user != settings.end() && user->is_string() && password != settings.end() &&
        password->is_string() && !user->get<std::string>().empty()) {
        result.credentials = std::pair(user->get<std::string>(), password->get<std::string>());
    }
    return result;
}

// The password of one session's statistics inbound.
std::string sessionToken() {
    // 16 random bytes become 32 hexadecimal digits, which need no escaping in JSON.
    std::array<unsigned char, 16> bytes{};
    secureRandomBytes(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()))
        .toHex()
        .toStdString();
}

// Marks a switch as running for its whole life, on every path; a host that went is not touched.
class SwitchMark final {
public:
    // Keeps references to the caller's QPointer and flag, not copies. The QPointer must therefore
    // be declared before the mark, so that it is destroyed after it.
    SwitchMark(const QPointer<CoreHost>& alive, bool& switching)
        : m_alive(alive), m_switching(switching) {
        m_switching = true;
    }
    ~SwitchMark() {
        // The flag is a member of the host, so writing it after the host has gone would touch
        // freed memory.
        if (m_alive) {
            m_switching = false;
        }
    }
    Q_DISABLE_COPY_MOVE(SwitchMark)

private:
    const QPointer<CoreHost>& m_alive;
    bool& m_switching;
};

// A switch tests this many of the other servers at a time, all at the same time.
constexpr std::size_t maxSwitchCandidates = 8;

bool isMeasurableUrl(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// At most this many check sites are fetched at once in one check.
constexpr std::size_t maxCheckSites = 4;

}  // namespace

std::optional<std::vector<QUrl>> CoreHost::checkUrls(const Arguments& arguments) const {
    std::vector<QUrl> urls;
    const auto given = arguments.find("checkSites");
    // The argument's absence is told apart from an empty list. Nothing is returned only when no
    // sites are named and the default address is not measurable, and then the session runs without
    // a traffic check. A given list with no usable address yields an empty list, which still sets
    // up a check.
    if (given == arguments.end()) {
        // A caller that names no sites has the check site of the measurements.
        const QUrl url(QString::fromStdString(m_options.defaultMeasurementUrl), QUrl::StrictMode);
        if (!isMeasurableUrl(url)) {
            return std::nullopt;
        }
        urls.push_back(url);
        return urls;
    }
    const auto list = BoundedJson::tryParse(given->second);
    if (!list || !list->is_array()) {
        throw ChannelError("Argument \"checkSites\" is not a list of addresses");
    }
    for (const Json& site : *list) {
        // The limit counts accepted addresses, not entries read: with six sites of which the first
        // is malformed, the second to the fifth are taken.
        if (urls.size() >= maxCheckSites) {
            break;
        }
        // An entry that is not text becomes an empty URL, which the next test leaves out like a
        // malformed one.
        const QUrl url(
            site.is_string() ? QString::fromStdString(site.get<std::string>()) : QString(),
            QUrl::StrictMode);
        if (isMeasurableUrl(url)) {
            urls.push_back(url);
        }
    }
    return urls;
}

// m_clock and m_log read m_options, because the parameter has been moved from by then. This needs
// m_options to be declared before both, as members are initialized in the order of their
// declaration.
CoreHost::CoreHost(CoreHostOptions options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_clock(*m_options.clock),
      m_log(m_options.logCap) {}

CoreHost::~CoreHost() = default;

std::optional<int> CoreHost::socketPort() const {
    return m_server ? std::optional(m_server->port()) : std::nullopt;
}

// Both parameters are taken by value so that they live in this coroutine's frame. The methods
// awaited here take `arguments` by reference and may read it after a suspension, when a caller's
// temporary would be gone.
QCoro::Task<QVariant> CoreHost::invoke(std::string method, Arguments arguments) {
    if (method == "initializeCore") {
        co_return co_await initializeCore(arguments);
    }
    if (method == "startVpn") {
        co_return co_await startVpn(arguments);
    }
    if (method == "stopVpn") {
        co_return co_await stopVpn();
    }
    if (method == "connectedVpn") {
        co_return co_await connectedVpn();
    }
    if (method == "isAdmin") {
        // Without a tunnel backend there is nothing that administrator rights would enable, so the
        // application offers proxy mode.
        co_return QVariant(m_options.forcedAdmin.value_or(false));
    }
    if (method == "measureOutboundDelayAndResponseSize") {
        co_return measureOutboundDelayAndResponseSize(arguments);
    }
    if (method == "diagnoseServer") {
        co_return co_await diagnoseServer(arguments);
    }
    if (method == "startMeasurementCore") {
        co_return co_await startMeasurementCore(arguments);
    }
    if (method == "stopMeasurementCore") {
        co_return stopMeasurementCore(arguments);
    }
    if (method == "resetNetworkSettings") {
        co_return resetNetworkSettings();
    }
    if (method == "startV2rayVpn") {
        co_return startV2rayVpn(arguments);
    }
    if (method == "stopV2rayVpn") {
        // startV2rayVpn does not start anything, so there is nothing to stop.
        co_return QVariant(QStringLiteral("stopped"));
    }
    throw ChannelError("Method " + method + " is not implemented on this platform");
}

QCoro::Task<QVariant> CoreHost::initializeCore(const Arguments& arguments) {
    // m_server is the mark of being initialized. It is set near the end, after listening has
    // succeeded, so a failed attempt does not count.
    if (m_server) {
        throw ChannelError("The core is already initialized");
    }
    const auto port = parseExactInt(argument(arguments, "port"));
    // Port 0 is refused as well: it would ask the system for a free port, which the caller would
    // not know.
    if (!port || *port < 1 || *port > 65535) {
        throw ChannelError("Argument \"port\" is not a port");
    }
    const auto directory = QString::fromStdString(argument(arguments, "directory"));
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        throw ChannelError("The core's directory cannot be created");
    }
    // The log's own folder when one is given, else the core's.
    auto logDirectory = QString::fromStdString(argument(arguments, "logDirectory"));
    if (logDirectory.isEmpty()) {
        logDirectory = directory;
    } else if (!QDir().mkpath(logDirectory)) {
        throw ChannelError("The core log's directory cannot be created");
    }
    const QString logPath = QDir(logDirectory).filePath(QLatin1String(coreLogName));
    QString moveError;
    const QString earlierLog = QDir(directory).filePath(QLatin1String(earlierCoreLogName));
    // The move comes before the log is opened at the new path. Its failure does not stop the
    // start, but it can be reported only further down, once there is an open log to write to.
    const bool moved = CoreLog::moveEarlier(earlierLog, logPath, &moveError);
    QString logError;
    if (!m_log.open(logPath, &logError)) {
        throw ChannelError("The core log cannot be opened: " + logError.toStdString());
    }
    if (!moved) {
        writeLog("the earlier core log " + earlierLog.toStdString() +
                 " could not be moved here: " + moveError.toStdString());
    }
    // Held in a local until it listens, so an exception on the way destroys it and leaves the host
    // uninitialized.
    auto server = std::make_unique<CoreSocketServer>(m_options.token);
    QString error;
    if (!server->listen(*port, &error)) {
        throw PortBindError("The core cannot listen on port " + std::to_string(*port) + ": " +
                            error.toStdString());
    }
    // From here on this is the working folder that launch passes to the cores, and the folder in
    // which withExistingDataFiles looks for data files.
    m_directory = directory;
    m_server = std::move(server);
    m_serverMessages =
        m_server->listenToMessages([this](const Message& message) { onSocketMessage(message); });
    writeLog("core host listening on port " + std::to_string(*port) + " (" +
             argument(arguments, "environment") + ")");
    co_return QVariant();
}

void CoreHost::requireInitialized() const {
    // For calls that report failure by an exception. The measurement methods test the same two
    // conditions themselves, because they answer false instead.
    if (!m_server) {
        throw ChannelError("The core is not initialized");
    }
    if (m_options.coreProgram.isEmpty()) {
        throw ChannelError("The proxy core program was not found");
    }
}

CoreProcess::Launch CoreHost::launch(bool logged) {
    // A session's core writes to the host's log; measurement cores get a null log.
    return CoreProcess::Launch{m_options.coreProgram, m_directory, logged ? &m_log : nullptr};
}

QCoro::Task<QVariant> CoreHost::startVpn(const Arguments& arguments) {
    requireInitialized();
    // The configuration, the arguments and the settings are checked before replaceSession, so a
    // request refused here leaves the running session alone. Once replaceSession has begun, the
    // old session ends even if the new one then fails.
    Json configuration =
        withExistingDataFiles(supportedConfiguration(argument(arguments, "config")));
    const SessionRequest request{.settingsText = argument(arguments, "setting"),
                                 .autoSwitch = argument(arguments, "autoSwitch") == "1",
                                 .checkUrls = checkUrls(arguments)};
    // Read before the configuration is moved away, and without the statistics inbound, so the list
    // holds only the ports the configuration itself asks for.
    auto inbounds = CoreConfiguration::listenEndpoints(configuration);
    auto session = makeSession(std::move(configuration), request, argument(arguments, "vpnId"),
                               argument(arguments, "tagBound"));
    co_await replaceSession(std::move(session), std::move(inbounds));
    // Kept only after a successful start, because an automatic switch reuses these settings and
    // check sites for the next server.
    m_sessionRequest = request;
    co_return QVariant(QStringLiteral("starting"));
}

std::unique_ptr<CoreSession> CoreHost::makeSession(Json configuration,
                                                   const SessionRequest& request, std::string vpnId,
                                                   std::string tag) {
    // The mode is tested before a port is taken, so this refusal has nothing to give back.
    const auto settings = readSettings(request.settingsText);
    if (settings.vpnMode) {
        throw ChannelError("VPN mode needs a tunnel backend, which this platform does not have");
    }
    // switchServer passes an empty tag, and then the first outbound is the one taken; without a
    // tag there either, it stays empty.
    if (tag.empty()) {
        tag = CoreConfiguration::firstOutboundTag(configuration).value_or("");
    }
    std::optional<TrafficWatch::Setup> trafficCheck;
    if (request.checkUrls) {
        const auto checkPort = m_ports.take();
        if (!checkPort) {
            throw ChannelError("No loopback port is free for the core's traffic check");
        }
        // The check gets a configuration of its own, with its own loopback port and all traffic
        // led to the first outbound. It is a copy, so the session's configuration goes on
        // unchanged.
        trafficCheck = TrafficWatch::Setup{
            .configuration = CoreConfiguration::forMeasurement(configuration, *checkPort),
            .socksPort = *checkPort,
            .checkUrls = *request.checkUrls,
            .server = ServerHandshake::of(configuration),
            .timing = m_options.trafficTiming,
        };
    }
    // Must come before withStatisticsApi. That adds a SOCKS inbound with a password of its own,
    // which this step would overwrite with the user's.
    if (settings.credentials) {
        configuration = CoreConfiguration::withInboundCredentials(
            std::move(configuration), settings.credentials->first, settings.credentials->second);
    }
    const auto apiPort = m_ports.take();
    if (!apiPort) {
        // The two ports are taken one after the other, so when the second cannot be had, the first
        // has to be returned by hand.
        if (trafficCheck) {
            m_ports.release(trafficCheck->socksPort);
        }
        throw ChannelError("No loopback port is free for the core's statistics");
    }
    const std::string apiToken = sessionToken();
    // withStatisticsApi works on a copy, so socksInbound still reads the configuration without the
    // statistics inbound and cannot take that one for the local proxy.
    CoreSession::Setup setup{
        .vpnId = std::move(vpnId),
        .outboundTag = tag,
        .configuration = CoreConfiguration::withStatisticsApi(configuration, *apiPort, apiToken),
        .apiPort = *apiPort,
        .apiToken = apiToken,
        .socks = CoreConfiguration::socksInbound(configuration),
        .trafficCheck = std::move(trafficCheck),
    };
    // The callbacks hold a QPointer, so that after the host has gone the first answers false and
    // the second does nothing.
    QPointer<CoreHost> self(this);
    return std::make_unique<CoreSession>(
        launch(true), std::move(setup), m_clock,
        CoreSession::StatisticsSink{
            [self] { return self && self->m_server && self->m_server->hasClients(); },
            [self](const Statistic& statistic) {
                if (self) {
                    self->publish(MessageType::statistic, statistic.toJson());
                }
            }});
}

// Takes back both ports makeSession may have taken. Call it once the session's cores no longer use
// them, or when the session never ran.
void CoreHost::releasePorts(const CoreSession& session) {
    m_ports.release(session.apiPort());
    if (const auto port = session.checkPort()) {
        m_ports.release(*port);
    }
}

QCoro::Task<void> CoreHost::replaceSession(std::unique_ptr<CoreSession> next,
                                           std::vector<CoreConfiguration::Endpoint> inbounds) {
    // The host may be destroyed during each wait below, so `self` is tested before members are
    // touched again.
    QPointer<CoreHost> self(this);
    // The lock is held until this coroutine ends, so a stop or another start waits for the whole
    // exchange and cannot find it half done.
    auto lock = co_await m_sessionMutex.lock();
    if (self) {
        co_await endSession();
    }
    if (!self) {
        throw ChannelError("The core host has ended");
    }
    // The running core has let go of its ports by now, so a port still held is another program's:
    // the core would fail on it only after the start had been reported.
    if (const auto held = HeldPorts::first(inbounds)) {
        // The new session never ran, so its ports go back here. The old one has already ended,
        // which leaves no session at all after this failure.
        releasePorts(*next);
        throw ChannelError("Port " + std::to_string(*held) +
                           " of the local proxy is in use by another program");
    }
    // Connected before start(), so that an exit right after the launch is logged too.
    connect(next.get(), &CoreSession::coreExited, this, [this](int exitCode) {
        writeLog("core exited with code " + std::to_string(exitCode));
    });
    CoreSession* session = next.get();
    // Queued: a switch ends the session whose signal this is.
    connect(
        session, &CoreSession::trafficLost, this,
        [this, watched = QPointer<CoreSession>(session)] {
            if (watched) {
                onTrafficLost(watched.data());
            }
        },
        Qt::QueuedConnection);
    const bool started = co_await session->start();
    if (!self) {
        co_return;
    }
    if (!started) {
        writeLog("the proxy core program could not be started");
        releasePorts(*next);
        throw ChannelError("The proxy core could not be started");
    }
    // Stored only once it has started. Until then m_session is empty, and connectedVpn does not
    // report the new session.
    m_session = std::move(next);
    writeLog("core started");
}

QCoro::Task<void> CoreHost::endSession() {
    QPointer<CoreHost> self(this);
    // Moved out before the wait, so that m_session is already empty while the core is stopping.
    // The local owns the session until the coroutine ends.
    std::unique_ptr<CoreSession> session = std::move(m_session);
    if (!session) {
        co_return;
    }
    co_await session->stop();
    if (self) {
        // Only after stop() has returned: until then the session's core may still hold the ports,
        // and m_ports could hand them to somebody else.
        releasePorts(*session);
    }
}

void CoreHost::onTrafficLost(CoreSession* session) {
    // The queued signal may belong to a session that has been replaced or stopped meanwhile; it is
    // dropped.
    if (session != m_session.get()) {
        return;
    }
    const ServerProblem problem = session->problem();
    writeLog("no traffic passes through the server (" + std::string(enumName(problem)) + ")");
    // A switch under way publishes its own outcome, so a loss reported in that time is just
    // logged.
    if (m_switching) {
        return;
    }
    // Without automatic switching, or with no source of other servers, the application is told of
    // the problem and the session stays as it is.
    if (m_sessionRequest.autoSwitch && m_options.alternatives) {
        spawnGuarded(switchServer(QPointer<CoreSession>(session)));
        return;
    }
    publishVariable(VariableName::serverProblem,
                    ServerProblemReport{.vpnId = session->vpnId(), .problem = problem}.toText());
}

QCoro::Task<void> CoreHost::switchServer(QPointer<CoreSession> lost) {
    QPointer<CoreHost> self(this);
    // Declared after `self`, which it refers to. It covers every way out of this coroutine, so a
    // later loss can start a new switch.
    const SwitchMark mark(self, m_switching);
    // Copied before the first wait, as the session may be deleted during it while its id and
    // problem are still needed for the report.
    const std::string lostId = lost->vpnId();
    const ServerProblem problem = lost->problem();
    const auto alternatives = m_options.alternatives;
    std::vector<AlternativeServers::Candidate> candidates;
    try {
        auto asking = alternatives->candidates(lostId);
        candidates = co_await std::move(asking);
    } catch (const std::exception& error) {
        // The failure is not passed on: with no candidates the loop below does not run, and the
        // switch is reported as unsuccessful.
        coreHostLog().warning("The other servers could not be read", error);
    }
    if (!self) {
        co_return;
    }
    // Rounds of a few at a time, best known first: each round is over within a check's time-out.
    for (std::size_t first = 0; first < candidates.size(); first += maxSwitchCandidates) {
        // 20 candidates make rounds of 0 to 7, 8 to 15 and 16 to 19. A later round runs only when
        // no server of the earlier ones answered.
        const std::size_t end = std::min(candidates.size(), first + maxSwitchCandidates);
        // measureCandidates takes the list by reference and keeps reading it across its waits, so
        // the round is a local that lives in this frame.
        const std::vector<AlternativeServers::Candidate> round(candidates.begin() + first,
                                                               candidates.begin() + end);
        auto measuring = measureCandidates(round);
        const std::vector<std::int64_t> delays = co_await std::move(measuring);
        if (!self) {
            co_return;
        }
        // The user may have stopped or started meanwhile; a connection that passes again stays.
        if (!lost || lost != m_session.get()) {
            co_return;
        }
        // Asked after the measuring, which takes time in which the connection may have recovered;
        // in any state but "lost" the switch is given up without a report.
        auto asking = lost->connectionState();
        const std::string lostState = co_await std::move(asking);
        if (!self || !lost || lost != m_session.get() || lostState != "lost") {
            co_return;
        }
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            // Delays below 1 are no answer. From {-1, 240, 95} index 2 is chosen; on a tie the
            // earlier candidate stays, which is the one listed as better known.
            if (delays[i] >= 1 && (!best || delays[i] < delays[*best])) {
                best = i;
            }
        }
        if (!best) {
            continue;
        }
        const AlternativeServers::Candidate& chosen = round[*best];
        try {
            // Prepared afresh, because the measurement worked on a copy whose inbounds and routing
            // had been replaced.
            Json configuration =
                withExistingDataFiles(supportedConfiguration(chosen.configuration));
            auto inbounds = CoreConfiguration::listenEndpoints(configuration);
            auto session =
                makeSession(std::move(configuration), m_sessionRequest, chosen.vpnId, {});
            {
                // Set just for the exchange, in a scope of its own, so that connectedVpn answers
                // "lost" and not "disconnected" while there is no session.
                const SwitchMark replacing(self, m_replacingLostSession);
                co_await replaceSession(std::move(session), std::move(inbounds));
            }
            if (!self) {
                co_return;
            }
            writeLog("switched to another server");
            publishVariable(VariableName::currentVPNId, chosen.vpnId);
            publishSwitch(lostId, chosen.vpnId, problem);
        } catch (const ChannelError& error) {
            // replaceSession also throws when the host has ended, and then there is nobody left to
            // report to.
            if (self) {
                writeLog(std::string("switching failed: ") + error.what());
                publishSwitch(lostId, {}, problem);
            }
        }
        // Only the best server of the round is tried. If starting it fails, the switch ends
        // without a further round.
        co_return;
    }
    writeLog("no other server answers; the connection stays");
    publishSwitch(lostId, {}, problem);
}

void CoreHost::publishSwitch(const std::string& from, const std::string& to,
                             ServerProblem problem) {
    // An empty `to` says that no switch took place.
    publishVariable(VariableName::serverSwitch,
                    ServerSwitch{.from = from, .to = to, .problem = problem}.toText());
}

QCoro::Task<std::vector<std::int64_t>> CoreHost::measureCandidates(
    const std::vector<AlternativeServers::Candidate>& candidates) {
    QPointer<CoreHost> self(this);
    // The first site of the connection's check, which the new server has to answer.
    const auto& sites = m_sessionRequest.checkUrls;
    const QUrl url =
        sites && !sites->empty()
            ? sites->front()
            : QUrl(QString::fromStdString(m_options.defaultMeasurementUrl), QUrl::StrictMode);
    // One delay for each candidate, at the same index. The -1 stays for a candidate that was
    // refused or got no port.
    std::vector<std::int64_t> delays(candidates.size(), -1);
    // `running` and `results` grow together, so result k belongs to running[k], whose first part
    // is the candidate's index. If candidate 1 of three is refused, the second result goes to
    // delays[2].
    std::vector<std::pair<std::size_t, QPointer<CoreMeasurement>>> running;
    std::vector<QCoro::Task<MeasurementResult>> results;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Json configuration;
        try {
            configuration =
                withExistingDataFiles(supportedConfiguration(candidates[i].configuration));
        } catch (const ChannelError& error) {
            coreHostLog().fine(std::string("Switch candidate refused: ") + error.what());
            continue;
        }
        const auto port = m_ports.take();
        if (!port) {
            // Candidates after this one keep -1, but those already started are still awaited.
            break;
        }
        CoreMeasurement::Request request{
            .id = candidates[i].vpnId,
            .configuration = CoreConfiguration::forMeasurement(std::move(configuration), *port),
            .url = url,
            .timeout = m_options.trafficTiming.checkTimeout,
            .socksPort = *port,
        };
        // The host is the parent and deletes the measurement if it is destroyed first, which is
        // why `running` holds QPointers and the early returns clean nothing up.
        auto* measurement = new CoreMeasurement(launch(false), std::move(request), m_clock, this);
        running.emplace_back(i, measurement);
        // Started here, so that all run at the same time.
        results.push_back(measurement->run());
    }
    // Awaiting in turn costs no extra time, as all are running already: the loop lasts about as
    // long as the slowest.
    for (std::size_t k = 0; k < results.size(); ++k) {
        const MeasurementResult result = co_await std::move(results[k]);
        if (!self) {
            co_return delays;
        }
        delays[running[k].first] = result.delay;
    }
    for (auto& [index, measurement] : running) {
        if (measurement) {
            co_await measurement->stop();
        }
        if (!self) {
            co_return delays;
        }
        if (measurement) {
            // The port is returned after stop(), when the measurement's core should no longer be
            // using it.
            m_ports.release(measurement->socksPort());
            measurement->deleteLater();
        }
    }
    co_return delays;
}

Json CoreHost::withExistingDataFiles(Json configuration) const {
    int dropped = 0;
    configuration =
        CoreConfiguration::withoutMissingDataFiles(std::move(configuration), m_directory, dropped);
    // One warning with the count, not one for each entry; the entries themselves are not logged.
    if (dropped > 0) {
        coreHostLog().warning("Left out " + std::to_string(dropped) +
                              " routing entries that name a data file the core does not have");
    }
    return configuration;
}

QCoro::Task<QVariant> CoreHost::stopVpn() {
    QPointer<CoreHost> self(this);
    // A stop that arrives during a start waits for the start to finish and then ends the new
    // session. With no session the answer is the same.
    auto lock = co_await m_sessionMutex.lock();
    if (self) {
        co_await endSession();
    }
    co_return QVariant(QStringLiteral("stopped"));
}

QCoro::Task<QVariant> CoreHost::connectedVpn() {
    // Does not take the mutex, so a status request is answered during a start or stop instead of
    // waiting for it.
    if (!m_session) {
        co_return QVariant(m_replacingLostSession ? QStringLiteral("lost")
                                                  : QStringLiteral("disconnected"));
    }
    QPointer<CoreSession> session(m_session.get());
    const auto state = co_await session->connectionState();
    // The session may have ended or been replaced during the wait, and its state would say nothing
    // about the present one.
    if (!session || session != m_session.get()) {
        co_return QVariant(QStringLiteral("disconnected"));
    }
    co_return QVariant(QString::fromStdString(state));
}

QCoro::Task<QVariant> CoreHost::diagnoseServer(const Arguments& arguments) {
    Json configuration;
    try {
        // Only parsed, not tested for features the core lacks, since the diagnosis starts no proxy
        // core. For the same reason neither initializeCore nor the core program is needed.
        configuration = CoreConfiguration::parse(argument(arguments, "config"));
    } catch (const ArgumentError& error) {
        throw ChannelError(error.what());
    }
    const std::vector<QUrl> sites = checkUrls(arguments).value_or(std::vector<QUrl>());
    // Lives in this frame until the diagnosis has been awaited. NoProxy makes its requests bypass
    // a configured proxy, such as the one a session provides.
    QNetworkAccessManager direct;
    direct.setProxy(QNetworkProxy::NoProxy);
    auto diagnosing = ServerDiagnosis::of(ServerHandshake::of(configuration), sites, direct,
                                          m_options.trafficTiming.checkTimeout);
    const ServerDiagnosis::Diagnosis diagnosis = co_await std::move(diagnosing);
    const std::string answer =
        diagnosis.works ? std::string("works") : std::string(enumName(diagnosis.problem));
    co_return QVariant(QString::fromStdString(answer));
}

QVariant CoreHost::measureOutboundDelayAndResponseSize(const Arguments& arguments) {
    // The answer tells only whether a measurement was begun. Its result follows as a response
    // message carrying the request's id; the problems tested here give false, not an exception.
    if (!m_server || m_options.coreProgram.isEmpty()) {
        return QVariant(false);
    }
    Json configuration;
    try {
        configuration =
            withExistingDataFiles(supportedConfiguration(argument(arguments, "config")));
    } catch (const ChannelError& error) {
        coreHostLog().fine(std::string("Measurement refused: ") + error.what());
        return QVariant(false);
    }
    auto urlText = argument(arguments, "url");
    if (urlText.empty()) {
        urlText = m_options.defaultMeasurementUrl;
    }
    const QUrl url(QString::fromStdString(urlText), QUrl::StrictMode);
    const auto timeout = parseExactInt(argument(arguments, "timeout"));
    if (!isMeasurableUrl(url) || !timeout || *timeout < 1) {
        return QVariant(false);
    }
    CoreMeasurement::Request request{
        .id = argument(arguments, "id"),
        .url = url,
        .timeout = std::chrono::seconds(*timeout),
    };
    // A measurement core that carries this configuration already spares the start of one.
    QPointer<MeasurementCore> through;
    std::optional<CoreProcess::Launch> ownCore;
    // The key is computed before the configuration is moved. It ignores inbounds, routing and the
    // first tag, so the same server matches even if those differ.
    if (const auto inbound = measurementInbound(CoreConfiguration::measurementKey(configuration))) {
        through = inbound->first;
        // Counted before anything can suspend, so that the shared core is not ended while this
        // measurement relies on it; runMeasurement takes the count back.
        through->addUser();
        request.socksPort = inbound->second;
    } else {
        const auto port = m_ports.take();
        if (!port) {
            return QVariant(false);
        }
        request.configuration = CoreConfiguration::forMeasurement(std::move(configuration), *port);
        request.socksPort = *port;
        // Stays empty on the other branch. That is how runMeasurement later knows that the port
        // belongs to the shared core and is not its to release.
        ownCore = launch(false);
    }
    auto* measurement = new CoreMeasurement(std::move(ownCore), std::move(request), m_clock, this);
    m_measurements.insert(measurement);
    spawnGuarded(runMeasurement(measurement, through));
    return QVariant(true);
}

QCoro::Task<void> CoreHost::runMeasurement(CoreMeasurement* measurement,
                                           QPointer<MeasurementCore> through) {
    QPointer<CoreHost> self(this);
    QPointer<CoreMeasurement> alive(measurement);
    auto running = measurement->run();
    const auto result = co_await std::move(running);
    // The measurement is a child of the host and can go with it, so both are tested before either
    // is used.
    if (!self || !alive) {
        co_return;
    }
    // Sent before the stop, so the caller does not wait for the core to wind down.
    publish(MessageType::response,
            ResponseCommand{measurement->id(), ResponseCommandType::measurement,
                            result.toEncodedString()}
                .toJson());
    auto stopping = measurement->stop();
    co_await std::move(stopping);
    if (!self || !alive) {
        co_return;
    }
    m_measurements.erase(measurement);
    if (measurement->hasOwnCore()) {
        m_ports.release(measurement->socksPort());
    }
    measurement->deleteLater();
    // The shared core may have been retired meanwhile with this as its last user, so the end is
    // tried here again.
    if (through) {
        through->removeUser();
        endMeasurementCoreIfDone(through);
    }
}

std::optional<std::pair<MeasurementCore*, int>> CoreHost::measurementInbound(
    const std::string& key) {
    // The pointer that is returned does not own the core. Cores are entered in the map only after
    // they have started, so one still coming up is not offered.
    for (const auto& [id, core] : m_measurementCores) {
        if (const auto port = core->portFor(key)) {
            return std::pair(core, *port);
        }
    }
    return std::nullopt;
}

QCoro::Task<QVariant> CoreHost::startMeasurementCore(const Arguments& arguments) {
    QPointer<CoreHost> self(this);
    if (!m_server || m_options.coreProgram.isEmpty()) {
        co_return QVariant(false);
    }
    const std::string id = argument(arguments, "id");
    const auto list = BoundedJson::tryParse(argument(arguments, "configs"));
    if (id.empty() || !list || !list->is_array()) {
        co_return QVariant(false);
    }
    // The configurations the core can run that share the first one's log, DNS and policies, each
    // server once; the others are measured by cores of their own.
    std::optional<std::string> shared;
    std::set<std::string> keys;
    std::vector<std::pair<Json, int>> carried;
    std::vector<MeasurementCore::Inbound> inbounds;
    for (const Json& each : *list) {
        Json configuration;
        try {
            configuration = withExistingDataFiles(supportedConfiguration(each.dump()));
        } catch (const ChannelError& error) {
            coreHostLog().fine(std::string("Left out of the measurement core: ") + error.what());
            continue;
        }
        const auto part = CoreConfiguration::sharedMeasurementPart(configuration);
        std::string key = CoreConfiguration::measurementKey(configuration);
        // The tests run in this order so that a key is recorded only for a configuration that
        // fits. With A and C sharing one part and B having another, the list A, B, A, C carries A
        // and C.
        if (!part || (shared && *part != *shared) || !keys.insert(key).second) {
            continue;
        }
        const auto port = m_ports.take();
        if (!port) {
            break;
        }
        // The first configuration accepted sets the part the later ones must equal; for those,
        // this assigns the same text again.
        shared = part;
        inbounds.push_back({std::move(key), *port});
        carried.emplace_back(std::move(configuration), *port);
    }
    if (carried.empty()) {
        co_return QVariant(false);
    }
    // An id names one core at a time. The earlier one leaves the map first, so no new measurement
    // finds it, and is then retired; if it is not done yet, runMeasurement ends it when a user
    // leaves.
    if (const auto earlier = m_measurementCores.find(id); earlier != m_measurementCores.end()) {
        MeasurementCore* old = earlier->second;
        m_measurementCores.erase(earlier);
        old->retire();
        endMeasurementCoreIfDone(old);
    }
    // `inbounds` tells the object which key is served at which port, and `carried` gives the core
    // the same ports, in the same order.
    auto* core = new MeasurementCore(launch(false), CoreConfiguration::forMeasurements(carried),
                                     std::move(inbounds), m_clock, this);
    const QPointer<MeasurementCore> alive(core);
    auto starting = core->start(std::chrono::seconds(10));
    const bool started = co_await std::move(starting);
    if (!self || !alive) {
        co_return QVariant(false);
    }
    if (!started) {
        writeLog("a measurement core for " + std::to_string(carried.size()) +
                 " servers did not come up");
        // Retiring and ending also returns the ports; the core has not been entered in the map
        // yet.
        core->retire();
        endMeasurementCoreIfDone(core);
        co_return QVariant(false);
    }
    m_measurementCores[id] = core;
    co_return QVariant(true);
}

QVariant CoreHost::stopMeasurementCore(const Arguments& arguments) {
    const auto found = m_measurementCores.find(argument(arguments, "id"));
    // An unknown id is not an error: the answer is the same empty value, so stopping twice does no
    // harm.
    if (found != m_measurementCores.end()) {
        MeasurementCore* core = found->second;
        m_measurementCores.erase(found);
        core->retire();
        endMeasurementCoreIfDone(core);
    }
    return QVariant();
}

void CoreHost::endMeasurementCoreIfDone(MeasurementCore* core) {
    // Until isDone() holds this does nothing, and it is called again when a user leaves. A core
    // that ends must already be out of m_measurementCores, which holds plain pointers, because it
    // is deleted below.
    if (!core->isDone()) {
        return;
    }
    for (const auto& inbound : core->inbounds()) {
        m_ports.release(inbound.port);
    }
    // The core is passed as a parameter, not captured: a coroutine copies its parameters into its
    // frame, while captures belong to the temporary lambda, which is gone after the first
    // suspension.
    spawnGuarded([](QPointer<MeasurementCore> ending) -> QCoro::Task<void> {
        auto stopping = ending->stop();
        co_await std::move(stopping);
        if (ending) {
            ending->deleteLater();
        }
    }(QPointer<MeasurementCore>(core)));
}

QVariant CoreHost::resetNetworkSettings() {
    // The host changes nothing on the system; what it leaves running besides the connection are
    // the measurement cores.
    for (CoreMeasurement* measurement : m_measurements) {
        // Cancelled measurements stay in the set; runMeasurement erases each one once it has
        // stopped.
        measurement->cancel();
    }
    return QVariant();
}

QVariant CoreHost::startV2rayVpn(const Arguments& arguments) const {
    try {
        // Run only for its checks, and the result is discarded: a configuration the core cannot
        // run gets its own reason, any other the fixed answer below.
        supportedConfiguration(argument(arguments, "config"));
    } catch (const ChannelError& error) {
        return QVariant(QString::fromUtf8(error.what()));
    }
    return QVariant(QStringLiteral("The developer tunnel is not offered on this platform"));
}

void CoreHost::onSocketMessage(const Message& message) {
    // Other message types, and variable messages without data, are ignored.
    if (message.type != MessageType::variable || !message.data) {
        return;
    }
    Variable variable;
    // A malformed frame is logged and dropped here, so that a client's bad input does not throw
    // into the socket server's callback.
    try {
        variable = Variable::fromJson(message.dataToMap());
    } catch (const AppError& error) {
        coreHostLog().fine("Dropped a malformed variable frame: " + describeError(error));
        return;
    }
    if (variable.name == VariableName::configForSpeedTestAction) {
        // Measurement cores connect on their own, outside the running connection, as long as it
        // runs in proxy mode, which is the only mode here; the running configuration is kept.
        publishVariable(VariableName::configForSpeedTestAction, "kept");
    }
}

void CoreHost::publish(MessageType type, const Json& payload) {
    // Before initializeCore has succeeded there is nobody to send to, and the message is dropped.
    if (m_server) {
        m_server->broadcast(
            Message{type, EncodedJson::encode(payload), DateTime::fromClock(m_clock.now())});
    }
}

void CoreHost::publishVariable(VariableName variable, std::string value) {
    publish(MessageType::variable,
            Variable{variable, std::move(value), DateTime::fromClock(m_clock.now())}.toJson());
}

void CoreHost::writeLog(const std::string& line) {
    // The time comes from m_clock, like that of the published messages. The "[Host]" mark sets
    // these lines apart from those of the session's core, which is given the same log.
    const auto stamp = DateTime::fromClock(m_clock.now())
                           .toQDateTime()
                           .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    m_log.append(
        (stamp + QStringLiteral(" [Host] ") + QString::fromStdString(line) + QLatin1Char('\n'))
            .toUtf8());
}
