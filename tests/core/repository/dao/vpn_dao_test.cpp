/*
 * Tests the server DAO on its own table: which servers a clean-up deletes, which count as not yet
 * synchronised, and what the single-row queries give for no, one or several matches. Each test
 * makes its own TestDatabase, inserts servers built by server(), calls the DAO and then checks the
 * ids that are left or returned. Where the DAO's own queries would hide rows, the table is read
 * with plain SQL instead.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"

namespace {

// Port, protocol and creation date are the same for each server made here, so two servers stored
// together need different addresses, or they clash on the unique address, port and protocol.
Vpn server(std::string id, std::string ip, std::optional<std::string> owner = std::nullopt) {
    return Vpn{.ip = std::move(ip),
               .port = 443,
               .country = "de",
               .config = "{}",
               .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
               .id = std::move(id),
               .owner = std::move(owner)};
}

std::vector<std::string> vpnIds(const std::vector<Vpn>& vpns) {
    std::vector<std::string> ids;
    for (const auto& vpn : vpns) {
        ids.push_back(vpn.id.value_or("?"));
    }
    // Sorted, so that the tests compare which servers came back and not the order the query gave
    // them.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

TEST(VpnDao, DeleteNonOwnerVPNsKeepsOwnOwnerlessAndRecentServers) {
    TestDatabase t;
    auto& dao = t->vpnDao();
    // Ages are counted from the test database's clock, so the limit can be tested to the second.
    const std::int64_t now = DateTime::fromClock(t.clock.now()).secondsSinceEpoch();
    const auto made = [&](Vpn vpn, std::int64_t secondsAgo) {
        vpn.createDate = DateTime::fromSecondsSinceEpoch(now - secondsAgo);
        return vpn;
    };
    // The limit is one day, 86'400 seconds, and only a greater age is deleted: "edge" at exactly
    // 86'400 stays, "old" at 86'401 goes. "mine" and "ownerless" are older still, at 90'000, and
    // stay because of their owner or the lack of one.
    dao.insertAll({made(server("mine", "10.0.0.1", "me"), 90'000),
                   made(server("ownerless", "10.0.0.2"), 90'000),
                   made(server("recent", "10.0.0.3", "other"), 86'399),
                   made(server("edge", "10.0.0.4", "other"), 86'400),
                   made(server("old", "10.0.0.5", "other"), 86'401)});
    EXPECT_EQ(dao.deleteNonOwnerVPNs("me"), 1);
    EXPECT_EQ(vpnIds(dao.watchUnSyncVPNs("me").fetch()), std::vector<std::string>{"mine"});
    EXPECT_EQ(
        selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
        (std::vector<std::vector<std::string>>{{"edge"}, {"mine"}, {"ownerless"}, {"recent"}}));
}

TEST(VpnDao, UnsyncedAreTheClientsPublicServersWithoutSyncDate) {
    TestDatabase t;
    auto& dao = t->vpnDao();
    Vpn privateOne = server("private", "10.0.0.2", "me");
    privateOne.isPublic = false;
    Vpn synced = server("synced", "10.0.0.3", "me");
    synced.lastSyncDate = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    dao.insertAll({server("fresh", "10.0.0.1", "me"), privateOne, synced,
                   server("theirs", "10.0.0.4", "other")});

    std::vector<std::vector<std::string>> results;
    auto subscription = dao.watchUnSyncVPNs("me").listen(
        [&](const std::vector<Vpn>& vpns) { results.push_back(vpnIds(vpns)); });
    // Lets the first list arrive before the upsert, so that it is recorded as an entry of its own.
    processEvents();
    // The sync stores the server with its date, and it leaves the list.
    Vpn stored = server("fresh", "10.0.0.1", "me");
    stored.lastSyncDate = DateTime::fromSecondsSinceEpoch(1'700'000'100);
    dao.upsert(stored);
    processEvents();
    // The second entry is a delivered empty list: losing the last match is reported too.
    EXPECT_EQ(results, (std::vector<std::vector<std::string>>{{"fresh"}, {}}));
}

TEST(VpnDao, SingleRowQueries) {
    TestDatabase t;
    auto& dao = t->vpnDao();
    // With no matching row the first two queries give an empty optional, while watch() throws, so
    // it suits only an id known to exist.
    EXPECT_EQ(dao.watchVpn("v1").fetch(), std::nullopt);
    EXPECT_EQ(dao.watchVpnByProtocol().fetch(), std::nullopt);
    EXPECT_THROW(dao.watch("v1").fetch(), StateError);

    Vpn older = server("older", "10.0.0.1");
    older.protocol = VPNProtocol::warp;
    Vpn newer = server("newer", "10.0.0.2");
    newer.protocol = VPNProtocol::warp;
    // This is 500 seconds after the date that server() gives "older", which is what sets the two
    // apart.
    newer.createDate = DateTime::fromSecondsSinceEpoch(1'700'000'500);
    dao.insertAll({server("v1", "10.0.0.3"), newer, older});
    EXPECT_EQ(dao.watchVpn("v1").fetch()->ip, "10.0.0.3");
    EXPECT_EQ(dao.watch("v1").fetch().ip, "10.0.0.3");
    // Two WARP servers: the newer one, not an error.
    EXPECT_EQ(dao.watchVpnByProtocol().fetch()->id, "newer");

    // The result is the number of rows removed, so deleting an id that is already gone gives 0 and
    // no error.
    EXPECT_EQ(dao.hardDelete("newer"), 1);
    EXPECT_EQ(dao.hardDelete("newer"), 0);
    EXPECT_EQ(dao.watchVpnByProtocol().fetch()->id, "older");
}

TEST(VpnDao, DeleteVPNsBySubscription) {
    TestDatabase t;
    auto& dao = t->vpnDao();
    Vpn a = server("a", "10.0.0.1");
    a.subscription = "s1";
    Vpn b = server("b", "10.0.0.2");
    b.subscription = "s2";
    // "c" has no subscription, and a NULL never equals "s1", so it must survive along with "b".
    dao.insertAll({a, b, server("c", "10.0.0.3")});
    EXPECT_EQ(dao.deleteVPNsBySubscription("s1"), 1);
    EXPECT_EQ(selectAll(t.db(), "SELECT id FROM vpns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"b"}, {"c"}}));
}
