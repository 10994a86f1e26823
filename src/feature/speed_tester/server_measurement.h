#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/geo_country_rules.h"
#include "core/model/vpn.h"
#include "core/repository/dao/vpn_with_status.h"
#include "feature/speed_tester/speed_tester_dependencies.h"
#include "shared_channel/measurement_result.h"

// A delay measurement's result and whether the core ran it at all (it refuses what it cannot
// carry, and a missing core or a platform failure starts nothing).
struct Measured : MeasurementResult {
    bool ran = false;
};

// Measures one server: the TCP connect time, and the delay of a request that the native core makes
// through the server's own configuration. For a round of a search it also starts and stops the one
// measurement core that carries all of the round's servers.
//
// It listens for a measurement's answer before it asks, and waits the time-out plus
// `answerAllowance` on the clock. Failures become -1; the core's failures and silences also go to
// the crash reporter.
class ServerMeasurement final {
public:
    // The core answers a measurement within its time-out; this is the allowance for the answer.
    static constexpr std::chrono::milliseconds answerAllowance{500};

    // The dependencies outlive the measurement (the notifier owns both).
    explicit ServerMeasurement(const SpeedTesterDependencies& dependencies);
    Q_DISABLE_COPY_MOVE(ServerMeasurement)

    // The measurement id: protocol name, address, ":", port, "-" and the URL's host.
    static std::string measurementId(const Vpn& vpn, const std::optional<std::string>& url);

    // The TCP connect time in ms, or -1.
    QCoro::Task<std::int64_t> socketConnectTime(std::string address, std::int64_t port);
    // The delay of a GET of the URL (the core's default address when none) through the server.
    QCoro::Task<Measured> measureVPNSpeed(int timeoutSeconds, Vpn vpn,
                                          std::optional<std::string> url);

    // Asks the core host for one core that carries the servers' measurements; false when there
    // is none (each measurement then starts its own).
    QCoro::Task<bool> startMeasurementCore(std::string id, std::vector<VpnWithStatus> servers);
    QCoro::Task<void> stopMeasurementCore(std::string id);

private:
    QCoro::Task<Measured> measureOutboundDelayAndBodySize(std::string configuration, std::string id,
                                                          int timeoutSeconds, std::string url);
    // The core configuration of the server's measurements; nothing when it cannot be built.
    std::optional<std::string> coreConfiguration(const Vpn& vpn,
                                                 const GeoCountryRules& rules) const;
    void reportFailure(const std::string& message);

    const SpeedTesterDependencies& m_dependencies;
};
