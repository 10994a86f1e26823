/*
 * Writes the speed tester's results to the database and supplies the time they are stamped with.
 * storeRound reuses the single-row methods inside one transaction, so a round's test rows and
 * statuses are written together.
 */
#include "feature/speed_tester/speed_test_records.h"

#include <optional>
#include <utility>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"

SpeedTestRecords::SpeedTestRecords(const SpeedTesterDependencies& dependencies)
    : m_dependencies(dependencies) {}

void SpeedTestRecords::resetYourSpeedAndTests() {
    Database& database = *m_dependencies.database;
    database.vpnStatusDao().setNullYourSpeed();
    database.vpnTestSpeedDao().deleteAllEntries();
}

void SpeedTestRecords::storeStatus(const VpnStatus& status) {
    ColumnMap columns = status.toColumns();
    // Without this column an absent delay would leave the earlier one in place.
    if (!status.yourSpeed) {
        // A failed test clears the delay of an earlier one instead of keeping it.
        columns.add("your_speed", std::optional<double>());
    }
    m_dependencies.database->vpnStatusDao().upsert(std::move(columns));
}

void SpeedTestRecords::storeTestRow(const VpnTestSpeed& row) {
    m_dependencies.database->vpnTestSpeedDao().upsert(row);
}

void SpeedTestRecords::storeRound(const std::vector<VpnTestSpeed>& rows,
                                  const std::vector<VpnStatus>& statuses) {
    // Test rows go first, then statuses; both lists may be empty, and they need not have the same
    // length.
    m_dependencies.database->transaction([&] {
        for (const auto& row : rows) {
            storeTestRow(row);
        }
        for (const auto& status : statuses) {
            storeStatus(status);
        }
    });
}

void SpeedTestRecords::deleteServers(const std::vector<std::string>& ids) {
    // Each id is deleted by its own call, with no transaction around the loop.
    for (const auto& id : ids) {
        m_dependencies.database->vpnDao().hardDelete(id);
    }
}

// Reads the injected clock, so dates follow whichever clock the dependencies hold.
DateTime SpeedTestRecords::now() const {
    return DateTime::fromClock(m_dependencies.clock->now());
}
