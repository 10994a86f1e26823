/*
 * Clears the stored test results and announces the change to live queries.
 */
#include "core/repository/dao/vpn_test_speed_dao.h"

std::int64_t VpnTestSpeedDao::deleteAllEntries() {
    return database().execute("DELETE FROM \"vpn_test_speeds\"", {}, {table().name});
}
