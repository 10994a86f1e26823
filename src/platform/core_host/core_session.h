#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "platform/core_host/core_configuration.h"
#include "platform/core_host/core_process.h"
#include "platform/core_host/traffic_counters.h"
#include "platform/core_host/traffic_watch.h"
#include "shared_channel/statistic.h"

// The connection that a start brought up: the core running the session's configuration, whether
// its SOCKS inbound is up, whether traffic passes through its server (when it has a check site),
// and the traffic figures it reads once a second: for the traffic check, which takes what came back
// as proof, and for whoever listens.
class CoreSession final : public QObject {
    Q_OBJECT

public:
    struct Setup {
        std::string vpnId;
        std::string outboundTag;
        // Ready to run: statistics API and inbound credentials already in place.
        Json configuration;
        int apiPort = 0;
        // The password of the statistics inbound, new for every session.
        std::string apiToken;
        std::optional<CoreConfiguration::Endpoint> socks;
        // Nothing: the connection counts as up once its SOCKS inbound accepts.
        std::optional<TrafficWatch::Setup> trafficCheck;
    };

    // Where the traffic figures go, and whether anybody listens now.
    struct StatisticsSink {
        std::function<bool()> isListening;
        std::function<void(const Statistic&)> publish;
    };

    CoreSession(CoreProcess::Launch launch, Setup setup, Clock& clock, StatisticsSink sink);
    Q_DISABLE_COPY_MOVE(CoreSession)

    int apiPort() const { return m_setup.apiPort; }
    // The loopback port of the traffic check's core, when there is one.
    std::optional<int> checkPort() const;
    const std::string& vpnId() const { return m_setup.vpnId; }

    // False when the core program could not be started.
    QCoro::Task<bool> start();
    QCoro::Task<void> stop();

    // "connected" once the core's SOCKS inbound has accepted a connection while the core runs and
    // the check site answers through the server; "lost" while the check keeps failing; "starting"
    // before either; "exited" when the core has ended.
    QCoro::Task<std::string> connectionState();
    // What the traffic check found wrong with the server when it turned the connection lost.
    ServerProblem problem() const;

Q_SIGNALS:
    void coreExited(int exitCode);
    // Traffic stopped passing through the server.
    void trafficLost();

private:
    QCoro::Task<void> reportStatistics();
    QCoro::Task<void> reportOnce();

    Setup m_setup;
    Clock& m_clock;
    StatisticsSink m_sink;
    CoreProcess m_process;
    TrafficCounters m_counters;
    std::unique_ptr<TrafficWatch> m_watch;
    bool m_inboundUp = false;
    bool m_stopping = false;
    TrafficCounters::Totals m_lastTotals;
    Clock::TimePoint m_lastSample;
};
