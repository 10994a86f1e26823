/*
 * Clears the stored statuses in bulk, naming the table in each call so that live queries over it
 * run again.
 */
#include "core/repository/dao/vpn_status_dao.h"

namespace {

constexpr std::int64_t dayMillis = 86'400'000;

}  // namespace

std::int64_t VpnStatusDao::deleteLastDayStatus() {
    // A row dated exactly 86,400,000 ms ago, or with no date, stays.
    return database().execute("DELETE FROM \"vpn_statuses\" WHERE \"update_date\" < ?",
                              {database().nowMillis() - dayMillis}, {table().name});
}

std::int64_t VpnStatusDao::deleteAll() {
    return database().execute("DELETE FROM \"vpn_statuses\"", {}, {table().name});
}

std::int64_t VpnStatusDao::setNullYourSpeed() {
    return database().execute(
        "UPDATE \"vpn_statuses\" SET \"your_speed\" = NULL WHERE \"your_speed\" >= 0.0", {},
        {table().name});
}
