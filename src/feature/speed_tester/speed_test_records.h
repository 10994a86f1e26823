#pragma once

#include <string>
#include <vector>

#include <QtGlobal>

#include "core/model/date_time.h"
#include "core/model/vpn_status.h"
#include "core/model/vpn_test_speed.h"
#include "feature/speed_tester/speed_tester_dependencies.h"

// What the speed tester writes: the servers' status rows (the delay measured here) and test rows
// (which step failed), and the deletion of servers that failed a run.
class SpeedTestRecords final {
public:
    // The dependencies outlive the records (the notifier owns both).
    explicit SpeedTestRecords(const SpeedTesterDependencies& dependencies);
    Q_DISABLE_COPY_MOVE(SpeedTestRecords)

    // Clears every status's delay and every test row before a best-server search.
    void resetYourSpeedAndTests();
    void storeStatus(const VpnStatus& status);
    void storeTestRow(const VpnTestSpeed& row);
    // A round of a search in one transaction.
    void storeRound(const std::vector<VpnTestSpeed>& rows, const std::vector<VpnStatus>& statuses);
    // Deletes the servers for good, not only marked as deleted.
    void deleteServers(const std::vector<std::string>& ids);

    DateTime now() const;

private:
    const SpeedTesterDependencies& m_dependencies;
};
