#include "core/repository/dao/vpn_dao.h"

namespace {

constexpr std::int64_t daySeconds = 86'400;

}  // namespace

LiveQuery<std::vector<Vpn>> VpnDao::watchUnSyncVPNs(const std::string& clientId) {
    return watchList(
        "SELECT * FROM \"vpns\" WHERE \"last_sync_date\" IS NULL AND \"owner\" = ? AND "
        "\"public\" = 1",
        {clientId});
}

LiveQuery<std::optional<Vpn>> VpnDao::watchVpn(const std::string& id) {
    return watchOne("SELECT * FROM \"vpns\" WHERE \"id\" = ?", {id});
}

LiveQuery<std::optional<Vpn>> VpnDao::watchVpnByProtocol() {
    return watchOne(
        "SELECT * FROM \"vpns\" WHERE \"protocol\" = ? ORDER BY \"create_date\" DESC, rowid DESC "
        "LIMIT 1",
        {std::string(enumName(VPNProtocol::warp))});
}

std::int64_t VpnDao::deleteVPNsBySubscription(const std::string& subscriptionId) {
    return database().execute("DELETE FROM \"vpns\" WHERE \"subscription\" = ?", {subscriptionId},
                              {table().name});
}

std::int64_t VpnDao::deleteNonOwnerVPNs(const std::string& clientId) {
    const std::int64_t now = DateTime::fromClock(database().clock().now()).secondsSinceEpoch();
    return database().execute(
        "DELETE FROM \"vpns\" WHERE NOT (\"owner\" = ?) AND \"create_date\" < ?",
        {clientId, now - daySeconds}, {table().name});
}
