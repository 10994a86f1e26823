// The import over a real temporary encrypted database, the fake list and location servers and a
// name-resolution table.

#include <gtest/gtest.h>

#include <set>

#include "base/text/base64.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/utils/share_link/input_limits.h"
#include "feature/add_server/base64_shapes.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/import_failure_message.h"
#include "feature/add_server/import_test_bed.h"
#include "l10n/app_localizations.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

// Runs one submit to its end and returns the servers it built; a failure leaves as the exception
// itself. The context is made for this call and dropped with it, so a test that needs the refusal
// counts has to call submit with a context of its own.
std::vector<Vpn> import(ImportTestBed& bed, const std::string& text, bool isPublic = false,
                        std::optional<VPNConnectionStatus> connection = std::nullopt) {
    return runTask(
        bed.importer->submit(text, std::make_shared<ImportContext>(isPublic), connection));
}

// Gives the failure back instead of throwing it, so that a test can look at its type and its
// message. Null means that the import succeeded; check for it before std::rethrow_exception, which
// must not be given a null pointer.
std::exception_ptr importFailure(ImportTestBed& bed, const std::string& text,
                                 std::optional<VPNConnectionStatus> connection = std::nullopt) {
    try {
        import(bed, text, false, connection);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::vector<Model::Subscription> subscriptions(ImportTestBed& bed) {
    return bed.db->subscriptionDao().watchSubscriptions().fetch();
}

// Reads the rows of the bed's client only, by the query's own order. Tests that must show that
// nothing at all was stored count the whole table instead.
std::vector<Vpn> servers(ImportTestBed& bed) {
    std::vector<Vpn> rows;
    for (const auto& row : bed.db->vpnDao().watchYourVpnsWithStatus(testClient).fetch()) {
        rows.push_back(row.vpn);
    }
    return rows;
}

// Needs a non-null pointer to something derived from std::exception; any other thrown type passes
// through the catch to the caller.
std::string message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(LinkImport, EachKindOfSubscriptionGetsItsRow) {
    ImportTestBed bed;
    bed.serveList("/lists/weekly", QByteArray::fromStdString(vlessLinks(2, "\r\n")));
    const std::string pasted = vlessLinks(3);
    const std::string ownList = bed.codec->subscriptionLink(vlessLink(10) + "\n" + vlessLink(11));
    // The test clock's local time (UTC in tests): 2023-11-14 22:13:20.
    const std::string date = "2023:11:14 22:13";

    struct Case {
        const char* name;
        std::string text;
        std::string url;  // "" for a "List(n)-<uuid>" address
        std::string remark;
        bool manuallyUpdate;
        std::size_t servers;
    };
    // The remark comes from the kind of input. An address gives the last part of its path,
    // "weekly"; the other two start with the clock's minute, followed for pasted text by the
    // number of links, as in "2023:11:14 22:13?3". An own list keeps its decoded links as the url,
    // not the encoded link that was entered, and only an address is marked for manual updates.
    const std::vector<Case> cases = {
        {"address", bed.listUrl("/lists/weekly"), bed.listUrl("/lists/weekly"), "weekly", true, 2},
        {"own list", ownList, vlessLink(10) + "\n" + vlessLink(11),
         date + "?skarnelio-subscription", false, 2},
        {"pasted", pasted, "", date + "?3", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The address list and the pasted one both hold links 0 and 1, which would clash with
        // stored rows if the tables were not emptied. It also makes the single subscription row
        // below this case's own.
        bed.db->execute("DELETE FROM vpns", {}, {"vpns"});
        bed.db->execute("DELETE FROM subscriptions", {}, {"subscriptions"});

        const auto built = import(bed, c.text);
        ASSERT_EQ(built.size(), c.servers);
        const auto rows = subscriptions(bed);
        ASSERT_EQ(rows.size(), 1u);
        const auto& row = rows.front();
        if (c.url.empty()) {
            // The id in the address is generated during the import, so it can only be compared
            // with the id of the same row.
            EXPECT_EQ(row.url, "List(3)-" + *row.id);
        } else {
            EXPECT_EQ(row.url, c.url);
        }
        EXPECT_EQ(row.remark, c.remark);
        EXPECT_EQ(row.manuallyUpdate, c.manuallyUpdate);
        EXPECT_FALSE(row.automaticallyUpdate);
        EXPECT_TRUE(row.isSpeedChecked);
        for (const auto& server : servers(bed)) {
            EXPECT_EQ(server.subscription, row.id);
            EXPECT_EQ(server.owner, testClient);
            // The location server answers "DE"; the country is stored in lower case, the city as
            // it came.
            EXPECT_EQ(server.country, "de");
            EXPECT_EQ(server.city, "Berlin");
        }
    }
}

TEST(LinkImport, SingleLinkOrSingleLinkListStoresNoSubscription) {
    ImportTestBed bed;
    bed.serveList("/one", QByteArray::fromStdString(vlessLink(1)));
    // The two inputs lead to different servers, 0 and 1, so that the second is not refused as
    // stored already and the table ends with two rows.
    for (const std::string& text : {vlessLink(0), bed.listUrl("/one")}) {
        const auto built = import(bed, text, true);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_FALSE(built.front().subscription);
        EXPECT_TRUE(built.front().isPublic);
        // A server that came from a list address keeps its own link as url, not the address of the
        // list.
        EXPECT_EQ(built.front().url, text == vlessLink(0) ? vlessLink(0) : vlessLink(1));
    }
    EXPECT_TRUE(subscriptions(bed).empty());
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 2);
}

// Up to 20 links each row is written when its link is parsed, with the share choice; from 21 on
// all rows come in one transaction, all private.
TEST(LinkImport, TwentyLinksOneByOneTwentyOneInOneBatch) {
    struct Case {
        int links;
        bool isPublic;
        const char* privateEntry;
        bool oneBatch;
    };
    // Both runs ask for public servers; isPublic in the case is the outcome. With 20 links the
    // choice is kept, with 21 it is overridden.
    for (const Case c : {Case{20, true, "\"private\":\"false\"", false},
                         Case{21, false, "\"private\":\"true\"", true}}) {
        SCOPED_TRACE(c.links);
        ImportTestBed bed;
        // Takes down the row count at each notification of the watched query, which shows how the
        // rows arrived and not just how many there are in the end.
        std::vector<std::size_t> seen;
        const auto watch = bed.db->vpnDao()
                               .watchYourVpnsWithStatus(testClient)
                               .listen([&](const std::vector<VpnWithStatus>& rows) {
                                   seen.push_back(rows.size());
                               });
        // Each location answer takes a moment, so that rows written one by one land apart.
        bed.location.setDefaultReply(
            FakeHttpServer::Reply::json(200, R"({"ip":"x","country_code":"NL"})").withDelay(5ms));

        const auto built = import(bed, vlessLinks(c.links), true);
        // Lets notifications that are still queued arrive before the counts are judged.
        processEvents();

        ASSERT_EQ(built.size(), static_cast<std::size_t>(c.links));
        const auto rows = servers(bed);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.links));
        for (const auto& row : rows) {
            EXPECT_EQ(row.isPublic, c.isPublic);
            // The share choice is stored twice, as a column and inside the configuration text, and
            // the two must agree.
            EXPECT_NE(row.config.find(c.privateEntry), std::string::npos) << row.config;
            EXPECT_EQ(row.country, "nl");
        }
        // Counts strictly between none and all are the trace of single writes. For 20 links a run
        // such as 0, 1, 2, 20 leaves 1 and 2 here; one transaction goes from 0 straight to 21 and
        // leaves nothing.
        std::set<std::size_t> partial;
        for (const std::size_t size : seen) {
            if (size != 0 && size != static_cast<std::size_t>(c.links)) {
                partial.insert(size);
            }
        }
        EXPECT_EQ(partial.empty(), c.oneBatch) << "row counts seen: " << seen.size();
    }
}

TEST(LinkImport, EveryLinkFailingLeavesNoSubscriptionAndGivesTheLastError) {
    ImportTestBed bed;
    // Two bad links, each failing differently; and 21 links whose batch the database refuses
    // (an address longer than the column allows).
    const std::string twoBad = "trojan://password@10.0.0.1:443\nvless://id@10.0.0.2:notaport?x=1";
    // The last host has 308 characters. As 21 links share one transaction, that one refused row
    // also undoes the 20 good ones, which is why the table must be empty at the end.
    std::string bulk = vlessLinks(20) + "\n" + vlessLink(99, std::string(300, 'h') + ".example");
    // Importing the second bad link alone yields the expected message, so the test need not repeat
    // the parser's wording.
    const auto lastOnly = importFailure(bed, "vless://id@10.0.0.2:notaport?x=1");
    ASSERT_TRUE(lastOnly);

    const auto failure = importFailure(bed, twoBad);
    ASSERT_TRUE(failure);
    EXPECT_EQ(message(failure), message(lastOnly));
    EXPECT_TRUE(subscriptions(bed).empty());

    EXPECT_TRUE(importFailure(bed, bulk));
    EXPECT_TRUE(subscriptions(bed).empty());
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
}

TEST(LinkImport, SomeLinksFailingIsNoFailure) {
    ImportTestBed bed;
    const auto built =
        import(bed, vlessLink(1) + "\ntrojan://password@10.0.0.9:443\n" + vlessLink(2));
    // The bad link stands between the good ones: the result closes up over it, keeps the order,
    // and the two servers still get their subscription.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].url, vlessLink(1));
    EXPECT_EQ(built[1].url, vlessLink(2));
    EXPECT_EQ(subscriptions(bed).size(), 1u);
}

// A direct download that cannot connect is tried again through the local proxy while the core is
// connected; every other failure, and any failure while not connected, ends the import.
TEST(LinkImport, ProxiedRetryMatrix) {
    using Kind = HttpError::Kind;
    struct Case {
        Kind failure;
        bool connected;
        bool retried;
    };
    const Case cases[] = {
        {Kind::ConnectionTimeout, true, true},
        {Kind::ConnectionTimeout, false, false},
        {Kind::ConnectionError, true, true},
        {Kind::ConnectionError, false, false},
        {Kind::BadResponse, true, false},
        {Kind::BadResponse, false, false},
        {Kind::Other, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.failure)) + (c.connected ? " connected" : ""));
        ImportTestBed bed;
        bed.serveList("/list", QByteArray::fromStdString(vlessLinks(2)));
        // Only one direct failure is scripted. The list itself is served, so a proxied second try
        // can succeed and the retried cases end with two stored servers.
        bed.network->failNextDirect(c.failure);
        const VPNConnectionStatus status{.isConnected = c.connected, .port = 10999};
        const auto failure = importFailure(bed, bed.listUrl("/list"), status);
        if (c.retried) {
            EXPECT_FALSE(failure);
            // Exactly one proxied try is made, on the port that the connection status names.
            EXPECT_EQ(bed.network->proxiedPorts, std::vector<int>{10999});
            EXPECT_EQ(servers(bed).size(), 2u);
        } else {
            ASSERT_TRUE(failure);
            EXPECT_TRUE(bed.network->proxiedPorts.empty());
            try {
                std::rethrow_exception(failure);
            } catch (const HttpError& error) {
                // Without a retry the caller gets the first failure with its kind unchanged.
                EXPECT_EQ(error.kind(), c.failure);
            }
        }
    }

    // A proxied download that fails too is a connection error.
    ImportTestBed bed;
    // Both downloads fail before they reach the list server, so no list is served here. Both fail
    // with a time-out, yet the caller must see a ConnectionError: the outcome of the proxied try
    // is translated, not passed on.
    bed.network->failNextDirect(Kind::ConnectionTimeout);
    bed.network->failProxied = true;
    const auto failure =
        importFailure(bed, bed.listUrl("/list"), VPNConnectionStatus{.isConnected = true});
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), Kind::ConnectionError);
    }
}

TEST(LinkImport, FailingLocationProbeIsAskedOnceAndRowsHaveNoCountry) {
    ImportTestBed bed;
    bed.location.setDefaultReply(FakeHttpServer::Reply::text(500, {}));
    const auto built = import(bed, vlessLinks(5));
    ASSERT_EQ(built.size(), 5u);
    EXPECT_EQ(bed.location.requestCount(), 1u);
    EXPECT_EQ(bed.location.requests().front().queryValue(QStringLiteral("ip")),
              QStringLiteral("1.1.1.1"));
    for (const auto& row : servers(bed)) {
        EXPECT_EQ(row.country, "");
    }
}

TEST(LinkImport, UnresolvableHostKeepsItsNameAndStopsLaterResolution) {
    ImportTestBed bed;
    bed.dns->setAddresses("good.example", {QHostAddress(QStringLiteral("192.0.2.7"))});
    const auto built =
        import(bed, vlessLink(1, "gone.invalid") + "\n" + vlessLink(2, "good.example"));
    ASSERT_EQ(built.size(), 2u);
    // An unresolved name is no reason to drop the server; the host from the link stays as its ip.
    EXPECT_EQ(built[0].ip, "gone.invalid");
    EXPECT_EQ(built[1].ip, "good.example");
    // good.example is in the table but is never asked for, because the first failed name ends
    // resolution for the whole run. That spares a long list one wait for each name when name
    // resolution is down.
    EXPECT_EQ(bed.dns->requests(), std::vector<std::string>{"gone.invalid"});
    // The location of the unresolved host is asked under its name.
    const auto asked = bed.location.requests();
    // The probe comes first, then one request for each server in link order.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].queryValue(QStringLiteral("ip")), QStringLiteral("gone.invalid"));
    EXPECT_EQ(asked[2].queryValue(QStringLiteral("ip")), QStringLiteral("good.example"));
}

// With the location service failed at the probe, the addresses of a bulk run finish without a
// wait while the names among them wait for their resolution: every server is still built, in link
// order, and resolution stops at the first name that fails.
TEST(LinkImport, AddressesBesideNamesThatWaitKeepLinkOrder) {
    ImportTestBed bed;
    bed.location.setDefaultReply(FakeHttpServer::Reply::text(500, {}));
    bed.dns->setAddresses("good.example", {QHostAddress(QStringLiteral("192.0.2.7"))});
    bed.dns->setAddresses("also.example", {QHostAddress(QStringLiteral("192.0.2.8"))});
    std::string text;
    std::vector<std::string> hosts;
    // Thirty links are above the limit of 20, so this is a bulk run. Names stand at 3, 11, 17 and
    // 25; an empty host makes vlessLink use a numeric address, which needs no resolution and can
    // finish ahead of the names before it.
    for (int i = 0; i < 30; ++i) {
        const std::string host = i == 3    ? "good.example"
                                 : i == 11 ? "also.example"
                                 : i == 17 ? "gone.invalid"
                                 : i == 25 ? "late.example"
                                           : "";
        text += vlessLink(i, host) + "\n";
        hosts.push_back(host);
    }
    const auto built = import(bed, text);
    ASSERT_EQ(built.size(), hosts.size());
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE(i);
        // Each result is compared with the link at the same index, so servers put in order of
        // completion would fail here.
        EXPECT_EQ(built[i].url, vlessLink(static_cast<int>(i), hosts[i]));
        EXPECT_EQ(built[i].country, "");
    }
    // late.example, at 25, is missing because gone.invalid, at 17, failed before its turn.
    EXPECT_EQ(bed.dns->requests(),
              (std::vector<std::string>{"good.example", "also.example", "gone.invalid"}));
    EXPECT_EQ(bed.location.requestCount(), 1u);
    EXPECT_EQ(servers(bed).size(), hosts.size());
}

TEST(LinkImport, ResolvedAddressIsOnlyAskedForItsLocation) {
    ImportTestBed bed;
    bed.dns->setAddresses("good.example", {QHostAddress(QStringLiteral("192.0.2.7"))});
    const auto built = import(bed, vlessLink(1, "good.example"));
    ASSERT_EQ(built.size(), 1u);
    // The address found serves the location request only; storing it in place of the name would
    // tie the server to one answer of the resolver.
    EXPECT_EQ(built[0].ip, "good.example");
    EXPECT_EQ(bed.location.requests().back().queryValue(QStringLiteral("ip")),
              QStringLiteral("192.0.2.7"));
}

TEST(LinkImport, DownloadedBodies) {
    ImportTestBed bed;
    const std::string plain = vlessLinks(2, "\r\n") + "\r\n";
    bed.serveList("/plain", QByteArray::fromStdString(plain));
    // Numbered from 20 on, so that these servers don't clash with links 0 and 1 of the plain list
    // in the same database.
    bed.serveList("/base64",
                  QByteArray::fromStdString(Base64::encode(vlessLinks(3, "\n", 20)) + "\r\n"));
    bed.serveList("/nothing", "no links here");
    bed.serveList("/huge", QByteArray(17 * 1024 * 1024, 'a'));

    EXPECT_EQ(import(bed, bed.listUrl("/plain") + "\n" + vlessLink(50)).size(), 2u)
        << "the other lines of a list address are dropped";
    EXPECT_EQ(servers(bed).front().url, vlessLink(0)) << "no carriage return kept";
    EXPECT_EQ(import(bed, bed.listUrl("/base64")).size(), 3u);
    EXPECT_TRUE(importFailure(bed, bed.listUrl("/nothing")));
    const auto huge = importFailure(bed, bed.listUrl("/huge"));
    ASSERT_TRUE(huge);
    try {
        std::rethrow_exception(huge);
    } catch (const HttpError& error) {
        // The kind shows that the download itself gave up on the 17 MiB body; the size check of
        // the text decoder would have raised a FormatError instead.
        EXPECT_EQ(error.kind(), HttpError::Kind::TooLarge);
    }
}

TEST(LinkImport, InputWithoutLinksFailsWithNoLinks) {
    ImportTestBed bed;
    // In the last text the scheme stands in the middle of a line: a link counts only where a line
    // starts with it.
    for (const char* text : {"", "hello world", "see vless://inside a line"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(message(importFailure(bed, text)), LinkImporter::noLinksMessage);
    }
}

// The same list in each shape that tools write reaches the store, served at a list address and
// pasted.
TEST(LinkImport, EveryBase64ShapeOfAListImports) {
    const std::string list = base64ShapesList();
    const std::string plain = Base64::encode(list);
    // Guards the test data: should a change of the links lose the padding or the "/", several
    // shapes would become equal and the test would pass without trying them.
    ASSERT_TRUE(plain.ends_with('=') && plain.find('/') != std::string::npos)
        << "the shapes would not differ from one padded line";
    const std::set<std::string> expected = {vlessLink(20), vlessLink(21), vlessLink(22)};
    ImportTestBed bed;
    for (const auto& shape : base64Shapes(list)) {
        SCOPED_TRACE(shape.name);
        bed.serveList("/list", QByteArray::fromStdString(shape.text));
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(pasted ? "pasted" : "list address");
            // Each round imports the same three servers, which would be refused as stored already
            // if the round before had left them.
            bed.db->execute("DELETE FROM vpns", {}, {"vpns"});
            bed.db->execute("DELETE FROM subscriptions", {}, {"subscriptions"});
            EXPECT_EQ(import(bed, pasted ? shape.text : bed.listUrl("/list")).size(), 3u);
            std::set<std::string> stored;
            for (const auto& server : servers(bed)) {
                stored.insert(server.url);
            }
            // Sets are compared because only the content matters here, not the order of the rows.
            EXPECT_EQ(stored, expected);
        }
    }
}

// A body that holds no link says that the address gave no servers, not that it is malformed, and
// stores nothing.
TEST(LinkImport, ListWithoutLinksSaysTheAddressGaveNoServers) {
    const auto texts = lookupAppLocalizations("en");
    ImportTestBed bed;
    for (const auto& body : bodiesWithoutLinks()) {
        SCOPED_TRACE(body.name);
        bed.serveList("/none", QByteArray::fromStdString(body.text));
        const std::exception_ptr failure = importFailure(bed, bed.listUrl("/none"));
        ASSERT_TRUE(failure);
        // The type is what tells a list address that gave nothing from entered text without links,
        // which fails with noLinksMessage.
        EXPECT_THROW(std::rethrow_exception(failure), ListWithoutLinksError);
        EXPECT_EQ(importFailureMessage(failure, *texts), texts->httpListHasNoServers());
        EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
        EXPECT_TRUE(subscriptions(bed).empty());
    }
}

TEST(LinkImport, PastedTextOverTheLimitStoresNothingAndAsksNoServer) {
    ImportTestBed bed;
    std::string pasted = vlessLinks(1000);
    // A thousand links are about 108 KB, and each pass doubles the text; after eight passes it is
    // above the limit of 16777216 bytes. It consists of valid links, so nothing but its size can
    // be the reason for the refusal.
    while (pasted.size() <= InputLimits::pastedTextBytes) {
        pasted += "\n" + pasted;
    }
    const auto failure = importFailure(bed, pasted);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), FormatError);
    EXPECT_TRUE(subscriptions(bed).empty());
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
    // Not even the probe was sent, so the size is checked before the location service is used.
    EXPECT_TRUE(bed.location.requests().empty());
}

TEST(LinkImport, OwnServerLinkIsCheckedAndKeepsItsPrivateChoice) {
    ImportTestBed bed;
    const std::string privateLink = bed.codec->serverLink(
        R"({"protocol":"vless","address":"10.1.0.1","port":"443","id":"7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f","encryption":"none","ps":"mine","private":"true"})");
    // The call asks for a public server while the specification says "private":"true"; the
    // specification wins.
    const auto built = import(bed, privateLink, true);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_FALSE(built[0].isPublic);
    // The protocol is that of the link's wrapping, not the "vless" inside it, and the url stays
    // the encoded link as entered.
    EXPECT_EQ(built[0].protocol, VPNProtocol::skarnelio);
    EXPECT_EQ(built[0].remark, "mine");
    EXPECT_EQ(built[0].url, privateLink);

    // A decrypted specification the core cannot take fails like a bad share link.
    const std::string broken =
        bed.codec->serverLink(R"({"protocol":"vless","address":"10.1.0.2","port":"x"})");
    EXPECT_TRUE(importFailure(bed, broken));
}

TEST(LinkImport, LogsAndReportsNameNoSecret) {
    ImportTestBed bed;
    LogCapture logs;
    // The same word is placed where links carry secrets: the user part of a share link and the
    // query of a list address. Both imports are expected to fail, as failures are what gets logged
    // and reported.
    const std::string secret = "Secret-Passw0rd";
    bed.serveList("/list", "");
    importFailure(bed, "trojan://" + secret + "@10.9.9.9:443");
    importFailure(bed, bed.listUrl("/list?token=") + secret);
    processEvents();
    const std::string dump = logs.dump();
    EXPECT_EQ(dump.find(secret), std::string::npos) << dump;
    // Shows that the failed link was logged at all; otherwise the search for the secret would also
    // pass on an empty log. The check that reports exist does the same for the loop below.
    EXPECT_NE(dump.find("trojan://"), std::string::npos) << dump;
    ASSERT_FALSE(bed.crashReporter->reports().empty());
    for (const auto& report : bed.crashReporter->reports()) {
        EXPECT_EQ(report.error.find(secret), std::string::npos) << report.error;
    }
}

TEST(LinkImport, StoredServerCollisionIsADatabaseError) {
    ImportTestBed bed;
    import(bed, vlessLink(1));
    // With its only link refused the import has built nothing, so the clash becomes the failure of
    // the whole import. It has to keep its type, since the message shown to the user is chosen by
    // it.
    const auto failure = importFailure(bed, vlessLink(1));
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), DatabaseError);
}

// A server stored already, added by hand or by a pasted list of the user's own, stays exactly as
// it is stored whatever the size of the later import: one by one or in one batch, its link counts
// as already added, and no crash report is queued.
TEST(LinkImport, StoredServersStayAndCountAsAlreadyAddedAtEverySize) {
    // These are the addresses of links 1 and 2, as vlessLink adds one to the number. ifnull gives
    // the server added by hand, which has no subscription, a comparable value.
    const std::string own =
        "SELECT id, url, remark, config, ifnull(subscription, '') FROM vpns"
        " WHERE ip IN ('10.0.0.2', '10.0.0.3') ORDER BY ip";
    // 3 links are written one by one, 25 in one batch.
    for (const int links : {3, 25}) {
        SCOPED_TRACE(links);
        ImportTestBed bed;
        import(bed, renamed(vlessLink(1), "by-hand"));
        import(bed, renamed(vlessLink(2), "my-list") + "\n" + vlessLink(500));
        const auto before = selectAll(bed.db.db(), own);
        ASSERT_EQ(before.size(), 2u);

        // Kept by the test, as the counts of refused links are only found in the context.
        auto context = std::make_shared<ImportContext>();
        const auto built = runTask(bed.importer->submit(vlessLinks(links), context, std::nullopt));
        // The import holds links 0 to links - 1, of which 1 and 2 are stored already: 3 leaves 1
        // new server, 25 leaves 23.
        ASSERT_EQ(built.size(), static_cast<std::size_t>(links - 2));
        for (const auto& server : built) {
            EXPECT_NE(server.ip, "10.0.0.2");
            EXPECT_NE(server.ip, "10.0.0.3");
        }
        EXPECT_EQ(context->refused.alreadyAdded, 2u);
        EXPECT_EQ(context->refused.total(), 2u);
        EXPECT_EQ(selectAll(bed.db.db(), own), before);
        EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), links - 2 + 3);
        processEvents();
        EXPECT_TRUE(bed.crashReporter->reports().empty());
    }
}

// A list of many bad links is outside input, not a fault: the first few are logged one by one,
// the rest counted, and the run sends one crash report, whether it ends in success or not.
TEST(LinkImport, ManyBadLinksAreLoggedBoundedAndReportedOnce) {
    std::string bad;
    for (int i = 0; i < 100; ++i) {
        bad += "trojan://password@10.2.0." + std::to_string(i) + ":443\n";
    }
    for (const bool oneGood : {true, false}) {
        SCOPED_TRACE(oneGood ? "one good link" : "all bad");
        ImportTestBed bed;
        LogCapture logs;
        if (oneGood) {
            // The good link comes last, so the import must go on through all 100 failures to reach
            // it.
            EXPECT_EQ(import(bed, bad + vlessLink(1)).size(), 1u);
        } else {
            EXPECT_TRUE(importFailure(bed, bad));
        }
        processEvents();
        EXPECT_EQ(logs.matching(LogLevel::Fine, "error-submitOne-vpn").size(),
                  LinkImporter::maxLoggedFailures);
        // 100 failures less 80 counted ones makes 20 logged singly. The 80 is written out, so it
        // has to change together with maxLoggedFailures.
        EXPECT_EQ(logs.matching(LogLevel::Fine, "80 more links failed").size(), 1u) << logs.dump();
        EXPECT_EQ(bed.crashReporter->reports().size(), 1u);
    }
}
