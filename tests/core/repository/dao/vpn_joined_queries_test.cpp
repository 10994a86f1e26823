#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/errors/errors.h"
#include "core/repository/dao/server_fixture.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"

using Ids = std::vector<std::string>;

TEST(VpnJoinedQueries, IdsInOrder) {
    TestDatabase t;
    writeServerFixture(t.db());
    auto& dao = t->vpnDao();

    // Own servers: the smallest delay first, the one without a status last.
    EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient).fetch()),
              (Ids{"mine-c", "mine-a", "mine-b"}));
    EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient, {.limit = 2}).fetch()),
              (Ids{"mine-c", "mine-a"}));
    EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient, {.subscription = "sub-1"}).fetch()),
              (Ids{"mine-a"}));

    // The servers list: reachable servers of other owners; none without a status, an owner, or
    // reachability; equal delays by the higher speed.
    EXPECT_EQ(idsOf(dao.watchActiveVpnsWithStatus(fixtureClient, 10).fetch()),
              (Ids{"other-a", "other-d", "other-c"}));
    EXPECT_EQ(idsOf(dao.watchActiveVpnsWithStatus(fixtureClient, 2).fetch()),
              (Ids{"other-a", "other-d"}));

    EXPECT_EQ(idsOf(dao.watchActiveVpnsWithYourDownloadSpeed(10).fetch()),
              (Ids{"nobody", "mine-c", "other-a", "other-d", "mine-a"}));
    EXPECT_EQ(idsOf(dao.watchActiveVpnsWithYourDownloadSpeed(1).fetch()), (Ids{"nobody"}));

    // Every server, the highest speed first, those without a status at the end.
    const auto all = idsOf(dao.watchActiveVpnsWithYourStatus().fetch());
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(Ids(all.begin(), all.begin() + 7),
              (Ids{"nobody", "other-b", "other-a", "other-d", "other-c", "mine-a", "mine-c"}));
    EXPECT_EQ(std::set<std::string>(all.begin() + 7, all.end()),
              (std::set<std::string>{"mine-b", "other-e"}));
}

TEST(VpnJoinedQueries, MembersThatAQueryFills) {
    TestDatabase t;
    writeServerFixture(t.db());
    auto& dao = t->vpnDao();

    const auto own = dao.watchYourVpnsWithStatus(fixtureClient).fetch();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[1].status->yourSpeed, 200.0);
    EXPECT_EQ(own[1].subscription->id, "sub-1");
    EXPECT_EQ(own[1].testSpeed, std::nullopt) << "this query reads no test rows";
    EXPECT_EQ(own[2].status, std::nullopt);
    EXPECT_EQ(own[2].subscription, std::nullopt) << "its subscription row is gone";
    EXPECT_EQ(own[0].subscription, std::nullopt);

    const auto all = dao.watchActiveVpnsWithYourStatus().fetch();
    for (const auto& row : all) {
        EXPECT_EQ(row.subscription, std::nullopt);
        EXPECT_EQ(row.testSpeed.has_value(), row.vpn.id == "mine-a") << *row.vpn.id;
    }
    for (const auto& row : dao.watchActiveVpnsWithStatus(fixtureClient, 10).fetch()) {
        EXPECT_TRUE(row.status && row.status->status);
        EXPECT_EQ(row.subscription, std::nullopt);
        EXPECT_EQ(row.testSpeed, std::nullopt);
    }
}

// A page of the own list is the start of the whole list, also where the page ends among
// servers of equal delay, among those without one, or between the two. Equal delays keep the
// order the servers were added in (the ids sort the other way), whatever their reachability; a
// status without a delay counts as none, and another owner's delay takes no place.
TEST(VpnJoinedQueries, PagesOfTheOwnListAreTheStartOfTheWholeList) {
    TestDatabase t;
    t.db().execute(
        "INSERT INTO vpns (id, update_date, ip, port, country, config, owner) VALUES "
        "('g', 5, '10.0.0.1', 443, 'de', '{}', 'me'), ('f', 5, '10.0.0.2', 443, 'de', '{}', 'me'),"
        " ('e', 5, '10.0.0.3', 443, 'de', '{}', 'me'), ('d', 5, '10.0.0.4', 443, 'de', '{}', 'me'),"
        " ('c', 5, '10.0.0.5', 443, 'de', '{}', 'me'), ('b', 5, '10.0.0.6', 443, 'de', '{}', 'me'),"
        " ('a', 5, '10.0.0.7', 443, 'de', '{}', 'me'),"
        " ('theirs', 5, '10.0.0.8', 443, 'de', '{}', 'other')",
        {}, {"vpns"});
    t.db().execute(
        "INSERT INTO vpn_statuses (id, update_date, status, your_speed) VALUES "
        "('g', 5, 1, 70.0), ('e', 5, 0, 30.0), ('d', 5, 1, 70.0), ('c', 5, 1, NULL),"
        " ('b', 5, 1, 30.0), ('theirs', 5, 1, 10.0)",
        {}, {"vpn_statuses"});
    const Ids whole = {"e", "b", "g", "d", "f", "c", "a"};
    auto& dao = t->vpnDao();
    EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient).fetch()), whole);
    for (std::int64_t limit = 0; limit <= 8; ++limit) {
        const auto shown = std::min<std::size_t>(limit, whole.size());
        EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient, {.limit = limit}).fetch()),
                  Ids(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(shown)))
            << "limit " << limit;
    }
    // A search or one id narrows the same order.
    EXPECT_EQ(
        idsOf(dao.watchYourVpnsWithStatus(fixtureClient, {.limit = 3, .term = "10.0.0."}).fetch()),
        (Ids{"e", "b", "g"}));
    for (const std::string id : {"b", "c", "a", "theirs"}) {
        EXPECT_EQ(idsOf(dao.watchYourVpnsWithStatus(fixtureClient, {.id = id}).fetch()),
                  id == "theirs" ? Ids{} : Ids{id})
            << id;
    }
}

TEST(VpnJoinedQueries, SearchOfTheOwnServers) {
    TestDatabase t;
    writeServerFixture(t.db());
    struct Case {
        std::string term;
        Ids ids;
    };
    const Case cases[] = {
        {"", {"mine-c", "mine-a", "mine-b"}},  // no search, not even for a NULL remark
        {"e_a", {}},                           // "_" is no wildcard ("Home abc")
        {"e a", {"mine-a"}},
        {"ABC", {"mine-c", "mine-a"}},  // ASCII letters in any case
        {"nl", {"mine-b"}},             // the country, for a server without remark
        {"vless", {"mine-c"}},          // the protocol
        {"10.0.0.2", {"mine-b"}},       // the address
        {"%", {}},                      // nor is "%"
        {" abc", {"mine-a"}},           // used as it is, not trimmed
        {"Work", {}},                   // the subscription's remark is not searched
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            idsOf(t->vpnDao().watchYourVpnsWithStatus(fixtureClient, {.term = c.term}).fetch()),
            c.ids)
            << "term \"" << c.term << "\"";
    }
}

TEST(VpnJoinedQueries, RunAgainAfterEveryCommitToAJoinedTable) {
    TestDatabase t;
    writeServerFixture(t.db());
    std::vector<Ids> results;
    auto subscription = t->vpnDao()
                            .watchYourVpnsWithStatus(fixtureClient)
                            .listen([&](const std::vector<VpnWithStatus>& rows) {
                                results.push_back(idsOf(rows));
                            });
    processEvents();
    ASSERT_EQ(results.size(), 1u);

    // A new delay of mine-b (status table) moves it to the front.
    t->vpnStatusDao().upsert(
        VpnStatus{.speed = 1, .status = true, .yourSpeed = 1.0, .id = "mine-b"});
    processEvents();
    // A change of a subscription alone runs it again too.
    t->subscriptionDao().hardDelete("sub-1");
    processEvents();
    // A batch whose second row SQLite refuses (a NaN speed is stored as NULL) changes nothing and
    // sends nothing, though its first row would move mine-a to the front.
    EXPECT_THROW(t->vpnStatusDao().upsertAll(
                     {VpnStatus{.speed = 1, .status = true, .yourSpeed = 0.5, .id = "mine-a"},
                      VpnStatus{.speed = std::nan(""), .id = "x"}}),
                 DatabaseError);
    processEvents();
    EXPECT_EQ(t->vpnStatusDao().watch("mine-a").fetch().yourSpeed, 200.0);
    subscription.cancel();
    t->vpnStatusDao().hardDelete("mine-b");
    processEvents();

    EXPECT_EQ(results, (std::vector<Ids>{{"mine-c", "mine-a", "mine-b"},
                                         {"mine-b", "mine-c", "mine-a"},
                                         {"mine-b", "mine-c", "mine-a"}}));
}

TEST(VpnJoinedQueries, InsertAllReplacesTheServerThatUpsertRefuses) {
    TestDatabase t;
    writeServerFixture(t.db());
    auto& dao = t->vpnDao();
    // Another id with the address, port and protocol of mine-a.
    Vpn copy = *dao.watchVpn("mine-a").fetch();
    copy.id = "copy";
    try {
        dao.upsert(copy);
        FAIL() << "stored twice";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.isUniqueConstraint());
    }
    EXPECT_TRUE(dao.watchVpn("mine-a").fetch().has_value());
    dao.insertAll({copy});
    EXPECT_FALSE(dao.watchVpn("mine-a").fetch().has_value());
    EXPECT_TRUE(dao.watchVpn("copy").fetch().has_value());

    // The same address and port with another protocol is another server.
    copy.id = "other-protocol";
    copy.protocol = VPNProtocol::trojan;
    dao.upsert(copy);
    EXPECT_TRUE(dao.watchVpn("other-protocol").fetch().has_value());
}
