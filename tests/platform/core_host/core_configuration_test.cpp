/*
 * Checks the functions that rewrite a core configuration, the refusal of features the core lacks,
 * and the client that reads the core's traffic counters. Most tests begin with the JSON of
 * clientConfiguration, change one part, pass it through a function and compare the resulting JSON.
 * Several then give the result to coreVerdict as well, so that a rewrite which looks right but
 * which the core would reject still fails. One test starts a core and reads its statistics over a
 * loopback port, and the last ones need no core: they check message framing and a read whose
 * counters are destroyed midway.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>

#include "base/errors/errors.h"

#include "platform/core_host/core_configuration.h"
#include "platform/core_host/core_features.h"
#include "platform/core_host/traffic_counters.h"
#include "proxy_fixtures.h"
#include "support/event_loop.h"

namespace {

using namespace std::chrono_literals;
using ProxyFixtures::clientConfiguration;
using ProxyFixtures::coreVerdict;

// Compared with the whole verdict, so a warning printed beside it would fail a test too.
constexpr const char* accepted = "Configuration OK.";

// The result refers into `configuration`, so a temporary passed here would leave it dangling. An
// inbound without a tag reads as "" and is passed over. A tag that is not found throws, which
// fails the test with the tag's name.
const Json& inboundTagged(const Json& configuration, const std::string& tag) {
    for (const auto& inbound : configuration["inbounds"]) {
        if (inbound.value("tag", "") == tag) {
            return inbound;
        }
    }
    throw std::runtime_error("no inbound " + tag);
}

TEST(CoreFeaturesTest, NamesWhatTheCoreCannotDo) {
    const Json base = clientConfiguration(20000, 20001, 20002);
    // update() replaces whole keys of the first outbound and does not merge below them: a case
    // that gives streamSettings gives all of them, and nothing of the base's own stays.
    const auto outbound = [&](const Json& changes) {
        Json configuration = base;
        configuration["outbounds"][0].update(changes);
        return configuration;
    };
    const auto server = [](const char* method) {
        return Json{{"servers", Json::array({{{"address", "127.0.0.1"},
                                              {"port", 1},
                                              {"method", method},
                                              {"password", "p"}}})}};
    };
    // Each configuration stands with the refusal expected for it, nullopt meaning none. The cases
    // also fix how features are recognised: realitySettings count without "security", "GRPC"
    // matches in capitals, "splithttp" is reported as xhttp, and realitySettings that are null
    // count as absent.
    const std::pair<Json, std::optional<std::string>> cases[] = {
        {outbound({{"streamSettings", {{"network", "tcp"}, {"security", "reality"}}}}),
         "This core does not support REALITY"},
        {outbound(
             {{"streamSettings", {{"network", "tcp"}, {"realitySettings", {{"publicKey", "k"}}}}}}),
         "This core does not support REALITY"},
        {outbound({{"streamSettings", {{"network", "GRPC"}}}}),
         "This core does not support the gRPC transport"},
        {outbound({{"streamSettings", {{"network", "splithttp"}}}}),
         "This core does not support the xhttp transport"},
        {outbound({{"protocol", "wireguard"}}), "This core does not support WireGuard outbounds"},
        {outbound({{"protocol", "shadowsocks"}, {"settings", server("2022-blake3-aes-256-gcm")}}),
         "This core does not support Shadowsocks 2022 methods"},
        // What it does support, as the core itself confirms below.
        {base, std::nullopt},
        {outbound({{"streamSettings",
                    {{"network", "ws"}, {"security", "tls"}, {"realitySettings", nullptr}}}}),
         std::nullopt},
        {outbound({{"protocol", "shadowsocks"},
                   {"settings", server("aes-128-gcm")},
                   {"streamSettings", {{"network", "tcp"}}}}),
         std::nullopt},
    };
    for (const auto& [configuration, refusal] : cases) {
        EXPECT_EQ(CoreFeatures::refusal(configuration), refusal) << configuration.dump();
        // A refused configuration needs no verdict. One let through must be accepted by the core
        // itself, or the refusals would have a gap.
        if (!refusal) {
            EXPECT_EQ(coreVerdict(configuration), accepted) << configuration.dump();
        }
    }
    // The cases above change the first outbound; this one changes the third, so a check that
    // stopped at the first would miss it.
    Json later = base;
    later["outbounds"][2]["protocol"] = "ssh";
    EXPECT_EQ(CoreFeatures::refusal(later), "This core does not support SSH outbounds");
}

TEST(CoreConfigurationTest, TheStatisticsApiComesFirstAndTheCoreAcceptsIt) {
    const Json configuration = CoreConfiguration::withStatisticsApi(
        clientConfiguration(20000, 20001, 20002), 20003, "run-token");
    // The core takes the first rule that matches, so behind a broader rule the API's traffic could
    // be sent elsewhere. The shared tag leads from the inbound to the outbound of the same name.
    EXPECT_EQ(
        configuration["routing"]["rules"][0],
        Json::parse(
            R"({"type":"field","inboundTag":["host-statistics-api"],"outboundTag":"host-statistics-api"})"));
    const Json& api = inboundTagged(configuration, "host-statistics-api");
    EXPECT_EQ(api["listen"], "127.0.0.1");
    EXPECT_EQ(api["port"], 20003);
    EXPECT_EQ(api["protocol"], "socks");
    // The token given above becomes the password of the fixed user "statistics".
    EXPECT_EQ(api["settings"], Json::parse(R"({"auth":"password","accounts":[{"user":"statistics",)"
                                           R"("pass":"run-token"}],"udp":false})"));
    // Without this policy the core keeps no downlink count for its outbounds, and there would be
    // nothing to query.
    EXPECT_TRUE(configuration["policy"]["system"]["statsOutboundDownlink"].get<bool>());
    EXPECT_EQ(coreVerdict(configuration), accepted);
}

TEST(CoreConfigurationTest, OnlyTheSessionsTokenReachesTheStatisticsOfARunningCore) {
    // Declared before the core and so destroyed after it: the ports stay taken for as long as the
    // core may use them.
    LoopbackPorts ports;
    const int apiPort = ports.take().value();
    const int socksPort = ports.take().value();
    const int httpPort = ports.take().value();
    QTemporaryDir assets;
    CoreProcess core(CoreProcess::Launch{ProxyFixtures::programs().core, assets.path(), {}});
    // Port 1 stands where the proxy server's port goes. Nothing is fetched through the proxy here,
    // so no server has to listen there.
    ASSERT_TRUE(runTask(
        core.start(CoreConfiguration::withStatisticsApi(clientConfiguration(1, socksPort, httpPort),
                                                        apiPort, "the-run-token")
                       .dump())));
    TrafficCounters counters(apiPort, "the-run-token", "proxy");
    std::optional<TrafficCounters::Totals> totals;
    ASSERT_TRUE(runUntil(
        [&] {
            // read() gives nullopt while the service does not answer yet, so it is repeated until
            // totals come or the ten seconds are over.
            totals = runTask(counters.read());
            return totals.has_value();
        },
        10s));
    EXPECT_EQ(totals->up, 0);

    // Another process of this machine: a wrong token, or the gRPC call straight to the port.
    TrafficCounters guessed(apiPort, "a-guess", "proxy");
    // The right token has just been answered, so nullopt here comes from the wrong token and not
    // from a core still starting.
    EXPECT_EQ(runTask(guessed.read()), std::nullopt);
    QNetworkAccessManager direct;
    // An application-wide proxy must not stand between this request and the port.
    direct.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/v2ray.core.app.stats.command.StatsService/"
                            "QueryStats")
                 .arg(apiPort)));
    // gRPC without TLS speaks HTTP/2 from the first byte, with no upgrade from HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/grpc"));
    // Shorter than the five seconds waited below: a port that stays silent ends the reply with an
    // error instead of failing the wait.
    request.setTransferTimeout(3000);
    std::unique_ptr<QNetworkReply> reply(
        direct.post(request, TrafficCounters::frame(std::string())));
    ASSERT_TRUE(runUntil([&] { return reply->isFinished(); }, 5s));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(reply->readAll().isEmpty());
    runTask(core.stop());
}

TEST(CoreConfigurationTest, CredentialsGuardEveryLocalProxyInbound) {
    const Json configuration = CoreConfiguration::withInboundCredentials(
        clientConfiguration(20000, 20001, 20002), "alice", "s3cret");
    const Json account = Json::parse(R"([{"user":"alice","pass":"s3cret"}])");
    EXPECT_EQ(inboundTagged(configuration, "socks")["settings"]["auth"], "password");
    EXPECT_EQ(inboundTagged(configuration, "socks")["settings"]["accounts"], account);
    EXPECT_EQ(inboundTagged(configuration, "http")["settings"]["accounts"], account);
    // With the inbound on loopback, UDP stays on beside the credentials; the listen address
    // changed below is what turns it off.
    EXPECT_TRUE(inboundTagged(configuration, "socks")["settings"]["udp"].get<bool>());
    EXPECT_EQ(coreVerdict(configuration), accepted);

    // Reachable from the network, the SOCKS inbound would relay UDP for anybody.
    Json shared = clientConfiguration(20000, 20001, 20002);
    shared["inbounds"][0]["listen"] = "0.0.0.0";
    shared = CoreConfiguration::withInboundCredentials(shared, "alice", "s3cret");
    EXPECT_FALSE(inboundTagged(shared, "socks")["settings"]["udp"].get<bool>());
    EXPECT_EQ(coreVerdict(shared), accepted);
}

TEST(CoreConfigurationTest, RoutingEntriesNamingAMissingDataFileAreLeftOut) {
    QTemporaryDir folder;
    QFile present(folder.filePath(QStringLiteral("present.dat")));
    // Opened just to create it. The file stays empty, so its presence has to be enough.
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    Json configuration = clientConfiguration(20000, 20001, 20002);
    configuration["routing"]["rules"] = Json::parse(R"([
        {"type":"field","outboundTag":"block","domain":["ext:missing.dat:ads"]},
        {"type":"field","outboundTag":"direct","domain":["ext:present.dat:cn","ext:gone.dat:x","domain:a.example"]},
        {"type":"field","outboundTag":"direct","ip":["ext:missing.dat:cn","10.0.0.0/8"]},
        {"type":"field","outboundTag":"proxy","port":"53"}
    ])");
    int dropped = 0;
    const Json kept =
        CoreConfiguration::withoutMissingDataFiles(configuration, folder.path(), dropped);
    // Entries are counted, not rules: missing.dat:ads, gone.dat:x and missing.dat:cn make 3,
    // though one rule alone disappears. That rule had no other domain left; the next two keep
    // their remaining entries, and the port rule is untouched.
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(kept["routing"]["rules"], Json::parse(R"([
        {"type":"field","outboundTag":"direct","domain":["ext:present.dat:cn","domain:a.example"]},
        {"type":"field","outboundTag":"direct","ip":["10.0.0.0/8"]},
        {"type":"field","outboundTag":"proxy","port":"53"}
    ])"));
}

TEST(CoreConfigurationTest, FakeDnsIsLeftOutAndTheOtherServersStay) {
    Json configuration = clientConfiguration(20000, 20001, 20002);
    // Fake DNS appears both as an object's address and as a plain string, and both forms must go.
    // The two ordinary servers, one in each form, keep their order.
    configuration["dns"] = Json::parse(
        R"({"servers":[{"address":"fakedns","domains":["geosite:cn"]},"fakedns","1.1.1.1",)"
        R"({"address":"8.8.8.8","port":53}]})");
    configuration["fakedns"] = Json::parse(R"([{"ipPool":"198.18.0.0/15","poolSize":10000}])");
    const Json cleaned = CoreConfiguration::withoutFakeDns(configuration);
    EXPECT_EQ(cleaned["dns"]["servers"],
              Json::parse(R"(["1.1.1.1",{"address":"8.8.8.8","port":53}])"));
    EXPECT_FALSE(cleaned.contains("fakedns"));
    EXPECT_EQ(coreVerdict(cleaned), accepted);
}

TEST(CoreConfigurationTest, ListenEndpointsAreWhereTheCoreWillBind) {
    Json configuration = clientConfiguration(20000, 20001, 20002);
    configuration["inbounds"][1].erase("listen");
    const auto endpoints = CoreConfiguration::listenEndpoints(configuration);
    ASSERT_EQ(endpoints.size(), 2u);
    EXPECT_EQ(endpoints[0].address, "127.0.0.1");
    EXPECT_EQ(endpoints[0].port, 20001);
    EXPECT_EQ(endpoints[1].address, "0.0.0.0");
    EXPECT_EQ(endpoints[1].port, 20002);
}

TEST(CoreConfigurationTest, AMeasurementGoesThroughTheFirstOutboundOnly) {
    Json globalDirect = clientConfiguration(20000, 20001, 20002);
    // This rule sends all ports out directly. If it survived, a measurement would succeed without
    // touching the server being measured.
    globalDirect["routing"]["rules"] =
        Json::array({{{"type", "field"}, {"port", "0-65535"}, {"outboundTag", "direct"}}});
    const Json configuration = CoreConfiguration::forMeasurement(globalDirect, 20005);
    ASSERT_EQ(configuration["inbounds"].size(), 1u);
    EXPECT_EQ(configuration["inbounds"][0]["port"], 20005);
    EXPECT_EQ(configuration["routing"]["rules"],
              Json::parse(
                  R"([{"type":"field","inboundTag":["host-measurement"],"outboundTag":"proxy"}])"));
    // The direct outbound is still there, but no rule leads to it any more.
    EXPECT_EQ(configuration["outbounds"], globalDirect["outbounds"]);
    EXPECT_EQ(coreVerdict(configuration), accepted);

    Json untagged = clientConfiguration(20000, 20001, 20002);
    // A rule can name an outbound by its tag alone, so an outbound without one must be given a tag
    // that the rule then repeats.
    untagged["outbounds"][0].erase("tag");
    const Json tagged = CoreConfiguration::forMeasurement(untagged, 20005);
    EXPECT_EQ(tagged["routing"]["rules"][0]["outboundTag"], tagged["outbounds"][0]["tag"]);
}

TEST(CoreConfigurationTest, FindsTheSocksInboundAndRejectsWhatIsNoConfiguration) {
    Json configuration = clientConfiguration(20000, 20001, 20002);
    configuration["inbounds"][0]["listen"] = "0.0.0.0";
    configuration["inbounds"][0]["port"] = "20001";
    const auto socks = CoreConfiguration::socksInbound(configuration);
    ASSERT_TRUE(socks);
    EXPECT_EQ(socks->address, "127.0.0.1");
    EXPECT_EQ(socks->port, 20001);

    // In turn: no JSON at all, an array, an object without outbounds, an empty list, and an
    // outbound that is not an object. Each must end in ArgumentError, not in an exception of the
    // JSON library.
    for (const char* text : {"", "[]", "{}", R"({"outbounds":[]})", R"({"outbounds":[1]})"}) {
        EXPECT_THROW(CoreConfiguration::parse(text), ArgumentError) << text;
    }
}

TEST(TrafficCountersTest, GrpcMessagesAreFramedAndOnlyWholeFramesAreRead) {
    const QByteArray framed = TrafficCounters::frame("abc");
    // One flag byte, 0 for uncompressed, then the length in four bytes, highest first, then the
    // message: 5 + 3 = 8 bytes. The size is passed because the text starts with zero bytes, where
    // a C string would end.
    EXPECT_EQ(framed, QByteArray("\0\0\0\0\3abc", 8));
    EXPECT_EQ(TrafficCounters::unframe(framed), "abc");
    // An empty message is a result of its own, distinct from the nullopt of an unreadable frame.
    EXPECT_EQ(TrafficCounters::unframe(TrafficCounters::frame("")), "");
    // 300 is 1 * 256 + 44, so the length fills two bytes and a wrong byte order would show.
    EXPECT_EQ(TrafficCounters::unframe(TrafficCounters::frame(std::string(300, 'x'))),
              std::string(300, 'x'));

    // The length must match the rest of the body exactly: 4 announced with 3 bytes there is cut, 1
    // announced with 3 there leaves two over. The last length has all its bits set and would read
    // as -1 in a signed 32-bit number.
    const std::pair<const char*, QByteArray> unreadable[] = {
        {"empty", QByteArray()},
        {"a cut head", QByteArray("\0\0\0", 3)},
        {"compressed", QByteArray("\1\0\0\0\3abc", 8)},
        {"a cut message", QByteArray("\0\0\0\0\4abc", 8)},
        {"a second message", QByteArray("\0\0\0\0\1abc", 8)},
        {"a length beyond the body", QByteArray("\0\xff\xff\xff\xff", 5)},
    };
    for (const auto& [name, body] : unreadable) {
        EXPECT_EQ(TrafficCounters::unframe(body), std::nullopt) << name;
    }
}

// The counters go with their session, also while a query waits for the service: the query ends
// then, instead of keeping its callers waiting for good.
TEST(TrafficCountersTest, AReadEndsWhenItsCountersGoBeforeTheServiceAnswers) {
    QTcpServer silent;  // takes the query's connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto counters = std::make_unique<TrafficCounters>(silent.serverPort(), "token", "proxy");
    // Runs inside the event loop while read() is suspended, so the object is destroyed under its
    // own coroutine.
    QObject::connect(&silent, &QTcpServer::newConnection, [&counters] { counters.reset(); });
    // Taken while the counters exist; after the read the reference dangles and must not be used.
    TrafficCounters& reading = *counters;
    EXPECT_EQ(runTask(reading.read()), std::nullopt);
    // Shows that the connection did arrive and the handler ran, so the nullopt above is not just a
    // refused connection.
    EXPECT_FALSE(counters);
}

}  // namespace
