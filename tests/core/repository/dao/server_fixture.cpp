/*
 * Writes a fixed set of servers, statuses, speed-test results and subscriptions for the tests of
 * joined queries, and reduces query results to ids that are easy to compare. Each kind of row goes
 * in through its own DAO, and only id strings tie the rows together: a status or test row carries
 * the id of its server, and a server the id of its subscription. Some links lead nowhere: "mine-b"
 * names "sub-gone", which is not written, and neither "mine-b" nor "other-e" has a status.
 */
#include "core/repository/dao/server_fixture.h"

#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"

namespace {

// Dates count from one fixed instant, so they are the same on every run and a larger offset is a
// later date.
DateTime at(std::int64_t seconds) {
    return DateTime::fromSecondsSinceEpoch(1'700'000'000 + seconds);
}

}  // namespace

void writeServerFixture(Database& db) {
    // The rows below are filled by position, so the order of these fields matters; trailing fields
    // left out become no value, "de" and vmess.
    struct Server {
        std::string id;
        std::optional<std::string> owner;
        std::optional<std::string> remark;
        std::optional<std::string> subscription;
        std::string country = "de";
        VPNProtocol protocol = VPNProtocol::vmess;
    };
    const Server servers[] = {
        {"mine-a", "me", "Home abc", "sub-1"},
        {"mine-b", "me", std::nullopt, "sub-gone", "nl"},
        {"mine-c", "me", "ABC", std::nullopt, "de", VPNProtocol::vless},
        {"other-a", "other"},
        {"other-b", "other"},
        {"nobody", std::nullopt},
        {"other-c", "other"},
        {"other-d", "other"},
        {"other-e", "other"},
    };
    std::vector<Vpn> vpns;
    int n = 0;
    for (const auto& s : servers) {
        vpns.push_back({.ip = "10.0.0." + std::to_string(++n),
                        .port = 443,
                        .country = s.country,
                        .config = "{}",
                        .createDate = at(n),
                        .id = s.id,
                        .owner = s.owner,
                        .remark = s.remark,
                        .subscription = s.subscription,
                        .protocol = s.protocol});
    }
    db.vpnDao().insertAll(vpns);

    const auto status = [](std::string id, double speed, bool reachable,
                           std::optional<double> delay) {
        return VpnStatus{.speed = speed,
                         .status = reachable,
                         .createDate = at(0),
                         .yourSpeed = delay,
                         .id = std::move(id)};
    };
    db.vpnStatusDao().insertAll(
        {status("mine-a", 10, true, 200.0), status("mine-c", 5, true, 50.0),
         status("other-a", 30, true, 100.0), status("other-b", 40, false, 10.0),
         status("nobody", 50, true, 20.0), status("other-c", 20, true, std::nullopt),
         status("other-d", 25, true, 100.0)});
    db.vpnTestSpeedDao().upsert(VpnTestSpeed{
        .ip = "10.0.0.1", .port = 443, .createDate = at(0), .id = "mine-a", .telnet = true});

    db.subscriptionDao().insertAll(
        {Model::Subscription{
             .url = "https://list.example/a", .createDate = at(1), .id = "sub-1", .remark = "Work"},
         Model::Subscription{
             .url = "paste-1", .createDate = at(2), .id = "sub-2", .manuallyUpdate = false},
         Model::Subscription{.url = "https://b.example",
                             .createDate = at(3),
                             .id = "sub-3",
                             .automaticallyUpdate = true}});
}

std::vector<std::string> idsOf(const std::vector<VpnWithStatus>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        // A row without an id still yields an entry, so the result keeps the length and order of
        // the rows.
        ids.push_back(row.vpn.id.value_or("?"));
    }
    return ids;
}
