/*
 * Drives the HTTP repository against local servers and checks three things for each call: the
 * result or error type, the request that reached the server, and what was logged. Calls return
 * tasks that run on the event loop, so each is passed to `runTask`, which gives back the value or
 * throws the task's error. Failures are handled per call: a location lookup turns a failed request
 * into an error location, an event push into false, and a plain GET into an HttpError. Several
 * tests also check that credentials, bodies and paths stay out of the log.
 */
#include "core/repository/http_repository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/socks5_server.h"
#include "support/test_clock.h"

using Reply = FakeHttpServer::Reply;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* testPushPassword = "Pw0rdForTests";

// One server per role, so a request count shows which service was contacted. The repository is
// given a pointer to `clock`, so a Services object has to outlive the repositories made from it;
// the tests declare it first for that reason.
struct Services {
    FakeHttpServer publicIp;
    FakeHttpServer location;
    FakeHttpServer logs;
    FakeHttpServer web;
    // 2023-11-14T22:13:20.123456Z
    TestClock clock{TestClock::TimePoint(std::chrono::microseconds(1'700'000'000'123'456))};

    // The server addresses are read at the time of the call. `web` is not among the options, as
    // tests pass its full URLs to the calls that take one.
    HttpRepository repository() {
        return HttpRepository({.publicIpHost = publicIp.baseUrl().toStdString(),
                               .ipLocationHost = location.baseUrl().toStdString(),
                               .logCollectionHost = logs.baseUrl().toStdString(),
                               .pushPassword = testPushPassword,
                               .clock = &clock});
    }
};

// Joins the message and the error text of each record, since a secret could slip into either of
// them.
std::string allMessages(const LogCapture& capture) {
    std::string out;
    for (const auto& record : capture.records()) {
        out += record.message + " | " + record.error.value_or("") + "\n";
    }
    return out;
}

}  // namespace

TEST(HttpRepositoryTest, PublicAddressIsTheBodyOfTheServiceRoot) {
    Services services;
    services.publicIp.setReply(QStringLiteral("/"), Reply::text(200, "198.51.100.7"));
    auto repository = services.repository();
    EXPECT_EQ(runTask(repository.getMyIP()), "198.51.100.7");
    ASSERT_EQ(services.publicIp.requestCount(), 1u);
    EXPECT_EQ(services.publicIp.requests()[0].method, "GET");
}

// Only a whole address is the answer; white space around it is not part of it.
TEST(HttpRepositoryTest, PublicAddressIsTakenOnlyWhenTheBodyIsAnAddress) {
    struct Case {
        const char* body;
        std::optional<std::string> address;  // nothing: FormatError
    };
    // Trimming covers white space only, so an address followed by markup is refused as a whole
    // instead of being cut out. A number above 255 and a host name fail too, although both look
    // much like an address.
    const Case cases[] = {
        {"198.51.100.7", "198.51.100.7"},
        {" 198.51.100.7\r\n", "198.51.100.7"},
        {"2001:db8::7", "2001:db8::7"},
        {"", std::nullopt},
        {"<html><body>Sign in to the hotel network</body></html>", std::nullopt},
        {"198.51.100.7 <html>", std::nullopt},
        {"999.1.1.1", std::nullopt},
        {"example.com", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // New servers for each case keep the reply of one from answering another.
        Services services;
        services.publicIp.setReply(QStringLiteral("/"), Reply::text(200, c.body));
        auto repository = services.repository();
        if (c.address) {
            EXPECT_EQ(runTask(repository.getMyIP()), *c.address);
        } else {
            EXPECT_THROW(runTask(repository.getMyIP()), FormatError);
        }
    }
}

TEST(HttpRepositoryTest, IpInfoAnswersOrGivesTheErrorLocation) {
    const IpInfo located{.countryName = "Germany",
                         .countryCode = "DE",
                         .city = "Berlin",
                         .ip = "203.0.113.9",
                         .company = std::nullopt,
                         .isp = "ISP",
                         .timeZone = "Europe/Berlin"};
    // A failed lookup is recognised by the country name "error" together with an empty code and
    // city, and this same value is expected for three of the four cases below.
    const IpInfo failed = HttpRepository::errorLocation("203.0.113.9");
    EXPECT_EQ(failed.countryName, "error");
    EXPECT_EQ(failed.countryCode, "");
    EXPECT_EQ(failed.city, "");

    struct Case {
        const char* name;
        std::optional<Reply> reply;  // nothing: the service refuses the connection
        IpInfo expected;
        // Start of the single fine log record a failure leaves; null means that nothing may be
        // logged at that level.
        const char* fineMessage;
    };
    // Only 200 is an answer: the 201 body is a readable location and is still dropped, with its
    // own message naming the status. A 500 and a refused connection share the other message, which
    // starts with "ip: ".
    const std::vector<Case> cases = {
        {"200", Reply::json(200, QByteArray::fromStdString(located.toJson().dump())), located,
         nullptr},
        {"201", Reply::json(201, R"({"country_name":"Germany","ip":"203.0.113.9"})"), failed,
         "http.post error: statusCode= 201"},
        {"500", Reply::text(500, "down"), failed, "ip: "},
        {"refused", std::nullopt, failed, "ip: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        if (c.reply) {
            services.location.setReply(QStringLiteral("/"), *c.reply);
        } else {
            services.location.close();
        }
        auto repository = services.repository();
        const LogCapture capture;
        EXPECT_EQ(runTask(repository.getIpInfo("203.0.113.9")), c.expected);
        const auto fine = capture.matching(LogLevel::Fine);
        if (c.fineMessage) {
            ASSERT_EQ(fine.size(), 1u) << capture.dump();
            EXPECT_EQ(fine[0].loggerName, "HttpRepository");
            EXPECT_THAT(fine[0].message, testing::StartsWith(c.fineMessage));
        } else {
            EXPECT_TRUE(fine.empty()) << capture.dump();
        }
        // A refused connection leaves no request to look at. For the others the address travels in
        // the query although the method is POST, and the body stays empty.
        if (c.reply) {
            ASSERT_EQ(services.location.requestCount(), 1u);
            const auto request = services.location.requests()[0];
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path, QStringLiteral("/"));
            EXPECT_EQ(request.queryValue(QStringLiteral("ip")), QStringLiteral("203.0.113.9"));
            EXPECT_TRUE(request.body.isEmpty());
        }
    }
}

// With status 200 an unusable body is an error and not the error location. Text that is not JSON
// gives FormatError, while valid JSON of the wrong shape, here an array, gives TypeError.
TEST(HttpRepositoryTest, IpInfoOfABodyThatIsNoJsonObjectFails) {
    Services services;
    auto repository = services.repository();
    services.location.setReply(QStringLiteral("/"), Reply::text(200, "<html>rate limited</html>"));
    EXPECT_THROW(runTask(repository.getIpInfo("203.0.113.9")), FormatError);
    services.location.setReply(QStringLiteral("/"), Reply::json(200, "[1,2]"));
    EXPECT_THROW(runTask(repository.getIpInfo("203.0.113.9")), TypeError);
}

TEST(HttpRepositoryTest, RepliesOfDeepNestingFailNamingTheLimit) {
    Services services;
    auto repository = services.repository();
    // The brackets are balanced, so the text is valid JSON and only its depth of over 100,000
    // levels can make it fail. The limit has to be noticed while reading, before such depth can
    // exhaust the stack.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    services.location.setReply(
        QStringLiteral("/"), Reply::json(200, QByteArray::fromStdString(R"({"a":)" + deep + "}")));
    try {
        (void)runTask(repository.getIpInfo("203.0.113.9"));
        ADD_FAILURE() << "read";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "JSON nesting is deeper than 64 levels");
    }
}

TEST(HttpRepositoryTest, AnAddressWithQueryCharactersStaysOneValue) {
    Services services;
    services.location.setReply(QStringLiteral("/"), Reply::text(500, {}));
    auto repository = services.repository();
    // Put into the query unescaped, this value would split at the ampersand into two `ip` items,
    // and "%41" would be read back as "A". The 500 reply does no harm, as the lookup then gives
    // the error location and does not throw.
    runTask(repository.getIpInfo("a&ip=b c%41"));
    ASSERT_EQ(services.location.requestCount(), 1u);
    const auto request = services.location.requests()[0];
    EXPECT_EQ(request.query.allQueryItemValues(QStringLiteral("ip")).size(), 1);
    EXPECT_EQ(request.queryValue(QStringLiteral("ip")), QStringLiteral("a&ip=b c%41"));
}

TEST(HttpRepositoryTest, PlainGetsPropagateTheirErrorKinds) {
    Services services;
    services.web.setReply(QStringLiteral("/sub"), Reply::text(200, "vless://x\nvmess://y"));
    services.web.setReply(QStringLiteral("/missing"), Reply::text(404, {}));
    auto repository = services.repository();

    EXPECT_EQ(runTask(repository.getHttp(services.web.url(QStringLiteral("/sub")).toStdString())),
              "vless://x\nvmess://y");
    // The kind tells a server that answered badly from one that was never reached, and the status
    // is checked only for the former.
    try {
        runTask(repository.getHttp(services.web.url(QStringLiteral("/missing")).toStdString()));
        FAIL() << "a 404 must fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        EXPECT_EQ(error.status(), 404);
    }
    try {
        // Nothing listens on a port just found free, so the connection is refused.
        runTask(repository.getHttp("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
        FAIL() << "a refused connection must fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionError);
    }
    // None of these is an HTTP address. Each must fail with kind Other and not hand back a local
    // file, a built-in resource or inline data.
    for (const char* url : {"file:///etc/passwd", "qrc:/x", "data:text/plain,x"}) {
        try {
            runTask(repository.getHttp(url));
            FAIL() << url;
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::Other) << url;
        }
    }
}

TEST(HttpRepositoryTest, UpdateInformationIsReadAllOrNothing) {
    Services services;
    services.web.setReply(
        QStringLiteral("/update"),
        Reply::json(200, R"({"version":"1.2.0","buildVersion":12,"required":false,)"
                         R"("description":{"en":"Fixes"},)"
                         R"("urls":[{"os":"windows","store":"s","direct":"d"}]})"));
    // Valid JSON that has a version but lacks the other fields. The caller gets the same
    // FormatError as for text that is no JSON, never a half-filled UpdateApp.
    services.web.setReply(QStringLiteral("/broken"), Reply::json(200, R"({"version":"1.2.0"})"));
    services.web.setReply(QStringLiteral("/text"), Reply::text(200, "not json"));
    auto repository = services.repository();
    const UpdateApp update = runTask(
        repository.getUpdateJson(services.web.url(QStringLiteral("/update")).toStdString()));
    EXPECT_EQ(update.version, "1.2.0");
    EXPECT_EQ(update.buildVersion, 12);
    EXPECT_THROW(runTask(repository.getUpdateJson(
                     services.web.url(QStringLiteral("/broken")).toStdString())),
                 FormatError);
    EXPECT_THROW(
        runTask(repository.getUpdateJson(services.web.url(QStringLiteral("/text")).toStdString())),
        FormatError);
}

TEST(HttpRepositoryTest, EventPushSendsTheExactBodyWithTheCredentialOnItsOwnRequest) {
    Services services;
    // Queued replies are used up in order, one per push: 204 gives true, then 500 and 202 both
    // give false. A 2xx status alone is therefore not enough for success.
    services.logs.enqueueReply(QStringLiteral("/loki/api/v1/push"), Reply::text(204, {}));
    services.logs.enqueueReply(QStringLiteral("/loki/api/v1/push"), Reply::text(500, "broken"));
    services.logs.enqueueReply(QStringLiteral("/loki/api/v1/push"), Reply::text(202, "queued"));
    services.web.setReply(QStringLiteral("/after"), Reply::text(200, "ok"));
    auto repository = services.repository();
    // `vpn_server` and `settings` are strings that hold JSON themselves, so removing the user name
    // and password from the settings means reading and rewriting the inner text.
    const Json event = {
        {"action", "startVpn"},
        {"vpn_server", R"({"ip":"1.2.3.4","port":443})"},
        {"settings",
         R"({"serverIp":"127.0.0.1","username":"user-7","password":"secret-7","mux":false})"},
        {"is_connected", 1}};

    const LogCapture capture;
    EXPECT_TRUE(runTask(repository.trackEvent(event)));
    EXPECT_FALSE(runTask(repository.trackEvent(event)));
    EXPECT_FALSE(runTask(repository.trackEvent(event)));
    // Sent after the pushes by the same repository, to show that the credential is set on the push
    // request alone and does not carry over to other servers.
    runTask(repository.getHttp(services.web.url(QStringLiteral("/after")).toStdString()));

    const auto pushes = services.logs.requestsTo(QStringLiteral("/loki/api/v1/push"));
    ASSERT_EQ(pushes.size(), 3u);
    const auto& push = pushes[0];
    EXPECT_EQ(push.method, "POST");
    EXPECT_EQ(push.header("Authorization"), QByteArray("Basic c2thcm5lbGlvOlB3MHJkRm9yVGVzdHM="));
    EXPECT_EQ(push.header("Content-Type"), QByteArray("application/json"));
    // `username` and `password` are gone from the settings, while `serverIp` and `mux` remain and
    // `vpn_server` is unchanged. The keys keep the order of the event, which matters because the
    // body is compared as text.
    const std::string expectedEvent =
        R"({"action":"startVpn","vpn_server":"{\"ip\":\"1.2.3.4\",\"port\":443}",)"
        R"("settings":"{\"serverIp\":\"127.0.0.1\",\"mux\":false}","is_connected":1})";
    // The time stamp is the clock's value in nanoseconds, written as a string:
    // 1,700,000,000,123,456 microseconds times 1000. The event is a string too, so its quotes are
    // escaped once more when the whole body is dumped.
    const Json expected = {
        {"streams",
         Json::array({Json{
             {"stream", {{"job", "skarnelio"}, {"category", "vpn_connection_status"}}},
             {"values", Json::array({Json::array({"1700000000123456000", expectedEvent})})}}})}};
    EXPECT_EQ(push.body.toStdString(), expected.dump());

    ASSERT_EQ(services.web.requestCount(), 1u);
    EXPECT_FALSE(services.web.requests()[0].header("Authorization").has_value());

    // Two of the three pushes failed, so there are two records; the successful one adds none with
    // this prefix. The second belongs to the 202 reply and gives its status only.
    const auto fine = capture.matching(LogLevel::Fine, "trackEvent error: ");
    ASSERT_EQ(fine.size(), 2u) << capture.dump();
    EXPECT_EQ(fine[1].message, "trackEvent error: statusCode= 202");
    const std::string logged = allMessages(capture);
    // Covers the event's own data, the bodies of both failed replies, the push password and the
    // beginning of the encoded credential.
    for (const char* secret :
         {"secret-7", "user-7", "1.2.3.4", "broken", "queued", "c2thcm5l", testPushPassword}) {
        EXPECT_THAT(logged, Not(HasSubstr(secret))) << secret;
    }
}

TEST(HttpRepositoryTest, ProxiedGetGoesThroughTheLocalSocksPort) {
    Socks5Server proxy;
    Services services;
    // The non-ASCII letter must come back unchanged, which shows that the body is read as UTF-8.
    services.web.setReply(QStringLiteral("/sub"), Reply::text(200, "trojan://ü"));
    services.web.setReply(QStringLiteral("/missing"), Reply::text(404, "not here"));
    // The byte E9 opens a three-byte UTF-8 sequence but nothing follows it, so this body cannot be
    // decoded and the call must throw FormatError.
    services.web.setReply(QStringLiteral("/latin1"), Reply::text(200, "caf\xe9"));
    auto repository = services.repository();
    const auto url = [&](const char* path) {
        return services.web.url(QString::fromUtf8(path)).toStdString();
    };

    EXPECT_EQ(runTask(repository.getHttpUsingProxy(url("/sub"), proxy.port())), "trojan://ü");

    const LogCapture capture;
    // An answer other than 200 is an empty list, not a failure.
    EXPECT_EQ(runTask(repository.getHttpUsingProxy(url("/missing"), proxy.port())), "");
    // The request did reach the server through the proxy, so the empty result stems from the 404
    // and not from a failed connection.
    EXPECT_EQ(services.web.requestsTo(QStringLiteral("/missing")).size(), 1u);
    EXPECT_THROW(runTask(repository.getHttpUsingProxy(url("/latin1"), proxy.port())), FormatError);
    try {
        // The web server itself is up, so this call could succeed only by going round the proxy.
        // It must fail instead, and the count of one for "/sub" further down confirms that no
        // direct request was made.
        runTask(repository.getHttpUsingProxy(url("/sub"), freeLoopbackPort()));
        FAIL() << "a dead proxy port must fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionError);
    }
    // One record for the undecodable body and one for the dead proxy port. The 404 is not a
    // failure here and adds none, and the first successful GET ran before the capture began.
    EXPECT_EQ(capture.matching(LogLevel::Fine, "Error-getHttpUsingProxy: ").size(), 2u)
        << capture.dump();
    EXPECT_EQ(services.web.requestsTo(QStringLiteral("/sub")).size(), 1u);
    // The requested path is kept out of the log even when the call for it fails.
    EXPECT_THAT(allMessages(capture), Not(HasSubstr("/sub")));
}
