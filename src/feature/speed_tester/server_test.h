#pragma once

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/domain.h"
#include "core/model/vpn.h"
#include "core/model/vpn_test_speed.h"
#include "feature/speed_tester/server_measurement.h"
#include "feature/speed_tester/site_checker.h"
#include "feature/speed_tester/speed_test_records.h"

// The outcome of a server's whole test: its delay in ms or -1 (0 is possible), and whether the
// core ran the step that decided it (false: the failing step never reached the core).
struct ServerTestOutcome {
    std::int64_t delay = -1;
    bool decidedByTheCore = true;
};

// The whole test of one server, step by step: the TCP connect (skipped for a transport that
// listens on UDP only), the connectivity-check addresses, the check sites, else the fallback. The
// server's test row records how far it got and which step failed, also when a step throws.
class ServerTest final {
public:
    // The parts and the dependencies outlive the test (the notifier owns all of them).
    ServerTest(const SpeedTesterDependencies& dependencies, ServerMeasurement& measurement,
               SiteChecker& siteChecker, SpeedTestRecords& records);
    Q_DISABLE_COPY_MOVE(ServerTest)

    // The test row goes to `heldRow` when given (a round writes its rows together), else it is
    // stored.
    QCoro::Task<ServerTestOutcome> speedTest(Vpn vpn, int siteCheckTimeoutSeconds,
                                             int delayTimeoutSeconds, Domain fallback,
                                             std::optional<VpnTestSpeed>* heldRow = nullptr);

private:
    const SpeedTesterDependencies& m_dependencies;
    ServerMeasurement& m_measurement;
    SiteChecker& m_siteChecker;
    SpeedTestRecords& m_records;
};
