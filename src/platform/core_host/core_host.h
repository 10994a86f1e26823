#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include "base/async/async_mutex.h"
#include "base/json/strict_json.h"
#include "base/state/subscription.h"
#include "platform/core_host/core_host_options.h"
#include "platform/core_host/core_log.h"
#include "platform/core_host/core_measurement.h"
#include "platform/core_host/core_session.h"
#include "platform/core_host/core_socket_server.h"
#include "platform/core_host/loopback_ports.h"
#include "platform/core_host/measurement_core.h"
#include "shared_channel/variable.h"
#include "shared_channel/vpn_channel.h"

// The native side of the method channel on this platform: it serves the core's web socket and
// runs the proxy core program for the connection and for each delay measurement. It changes
// nothing on the system: it offers proxy mode only (there is no tunnel backend), and the system
// proxy is the application's business.
class CoreHost final : public QObject, public VpnChannel {
    Q_OBJECT

public:
    // The core's log in the log directory that initializeCore is given ("logDirectory"), else in
    // the core's directory. An earlier version kept it in the core's directory under the other
    // name; the first initialisation with a log directory moves it there.
    static constexpr const char* coreLogName = "core.log";
    static constexpr const char* earlierCoreLogName = "._core.log";

    explicit CoreHost(CoreHostOptions options, QObject* parent = nullptr);
    ~CoreHost() override;
    Q_DISABLE_COPY_MOVE(CoreHost)

    QCoro::Task<QVariant> invoke(std::string method, Arguments arguments) override;

    // The port of the web socket once initializeCore has run.
    std::optional<int> socketPort() const;

private:
    QCoro::Task<QVariant> initializeCore(const Arguments& arguments);
    QCoro::Task<QVariant> startVpn(const Arguments& arguments);
    QCoro::Task<QVariant> stopVpn();
    QCoro::Task<QVariant> connectedVpn();
    QVariant measureOutboundDelayAndResponseSize(const Arguments& arguments);
    // What is wrong with the server of "config", whose test through a core got no answer: the
    // problem's name, or "works" when its handshake says it works and "checkSites" (else the
    // measurements' site) answer neither way.
    QCoro::Task<QVariant> diagnoseServer(const Arguments& arguments);
    QCoro::Task<QVariant> startMeasurementCore(const Arguments& arguments);
    QVariant stopMeasurementCore(const Arguments& arguments);
    QVariant resetNetworkSettings();
    QVariant startV2rayVpn(const Arguments& arguments) const;

    // What a start asked for besides the configuration, kept for a switch to another server.
    struct SessionRequest {
        std::string settingsText;
        bool autoSwitch = false;
        // The sites of the traffic check; nothing: the connection has no check.
        std::optional<std::vector<QUrl>> checkUrls;
    };

    // The "checkSites" of a start (a JSON list of addresses), the first few usable ones; without
    // that argument the measurements' site. ChannelError when it is no list.
    std::optional<std::vector<QUrl>> checkUrls(const Arguments& arguments) const;

    // A session of the supported configuration; ChannelError when the settings cannot be used or
    // no loopback port is free.
    std::unique_ptr<CoreSession> makeSession(Json configuration, const SessionRequest& request,
                                             std::string vpnId, std::string tag);
    // Ends the running session and starts the next one in its place; ChannelError when an inbound
    // port is held by another program or the core program could not be started.
    QCoro::Task<void> replaceSession(std::unique_ptr<CoreSession> next,
                                     std::vector<CoreConfiguration::Endpoint> inbounds);
    void releasePorts(const CoreSession& session);
    void onTrafficLost(CoreSession* session);
    // Moves the lost connection to the first other server that answers, testing the list in
    // rounds, the fastest of a round winning, and tells the application the new server; the
    // connection stays where it is when none answers, and the application is told that too.
    QCoro::Task<void> switchServer(QPointer<CoreSession> lost);
    // The serverSwitch variable: from the lost server to `to` (empty: none answered), and what
    // was wrong with the lost one.
    void publishSwitch(const std::string& from, const std::string& to, ServerProblem problem);
    // The delay of the check site through each candidate, measured at the same time; below 1 for
    // a candidate that failed or that this core cannot run.
    QCoro::Task<std::vector<std::int64_t>> measureCandidates(
        const std::vector<AlternativeServers::Candidate>& candidates);
    QCoro::Task<void> endSession();
    Json withExistingDataFiles(Json configuration) const;
    QCoro::Task<void> runMeasurement(CoreMeasurement* measurement,
                                     QPointer<MeasurementCore> through);
    // The running measurement core that carries the configuration of the key, and its inbound.
    std::optional<std::pair<MeasurementCore*, int>> measurementInbound(const std::string& key);
    void endMeasurementCoreIfDone(MeasurementCore* core);
    void onSocketMessage(const Message& message);
    void publish(MessageType type, const Json& payload);
    void publishVariable(VariableName variable, std::string value);
    CoreProcess::Launch launch(bool logged);
    void writeLog(const std::string& line);
    void requireInitialized() const;

    CoreHostOptions m_options;
    Clock& m_clock;
    std::unique_ptr<CoreSocketServer> m_server;
    Subscription m_serverMessages;
    QString m_directory;
    CoreLog m_log;
    LoopbackPorts m_ports;
    AsyncMutex m_sessionMutex;
    std::unique_ptr<CoreSession> m_session;
    SessionRequest m_sessionRequest;
    bool m_switching = false;
    // A switch has ended the lost server's core and starts the next one's: the connection is
    // still the lost one, being retried.
    bool m_replacingLostSession = false;
    std::set<CoreMeasurement*> m_measurements;
    // The measurement cores by the id their caller gave.
    std::map<std::string, MeasurementCore*> m_measurementCores;
};
