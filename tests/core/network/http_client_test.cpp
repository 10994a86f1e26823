#include "core/network/http_client.h"

#include <iostream>
#include <memory>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "support/endless_reply_server.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/https_list_server.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/socks5_server.h"

using Reply = FakeHttpServer::Reply;
using testing::HasSubstr;
using testing::Not;

namespace {

HttpError requestError(const HttpClient& client, const QUrl& url,
                       const HttpRequestOptions& options) {
    try {
        runTask(client.get(url, options));
    } catch (const HttpError& error) {
        return error;
    }
    throw std::runtime_error("the request did not fail");
}

// A size from /proc/self/status: the most this process has held in memory since the last
// resetPeakResident() ("VmHWM:"), or what it holds now ("VmRSS:"); -1 when it cannot be read.
std::int64_t residentBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return -1;
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// A window busy with its own work: every turn of the event loop spends a few milliseconds
// elsewhere, so the reply's pieces arrive faster than they are taken.
class BusyWindow final {
public:
    BusyWindow() {
        QObject::connect(&m_work, &QTimer::timeout, [] { QThread::msleep(5); });
        m_work.start(1);
    }

private:
    QTimer m_work;
};

HttpRequestOptions quick() {
    HttpRequestOptions options;
    options.connectTimeout = 2s;
    options.receiveTimeout = 300ms;
    return options;
}

}  // namespace

TEST(HttpClientTest, GetAndPostCarryTheirRequestAndGiveTheBody) {
    FakeHttpServer server;
    server.setReply(QStringLiteral("/list"), Reply::text(200, "ä line"));
    server.setReply(QStringLiteral("/push"), Reply::json(204, {}));
    const HttpClient client;

    HttpRequestOptions options;
    options.headers = {{"X-Probe", "one"}};
    const HttpResponse got =
        runTask(client.get(QUrl(server.url(QStringLiteral("/list?a=1&b=x%20y"))), options));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.text(), "ä line");
    EXPECT_THAT(got.contentType.toStdString(), HasSubstr("text/plain"));

    const HttpResponse posted = runTask(
        client.post(QUrl(server.url(QStringLiteral("/push"))), R"({"k":1})", "application/json"));
    EXPECT_EQ(posted.status, 204);
    EXPECT_TRUE(posted.body.isEmpty());

    ASSERT_EQ(server.requestCount(), 2u);
    const auto get = server.requests()[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, QStringLiteral("/list"));
    EXPECT_EQ(get.queryValue(QStringLiteral("b")), QStringLiteral("x y"));
    EXPECT_EQ(get.header("x-probe"), QByteArray("one"));
    const auto post = server.requests()[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, R"({"k":1})");
    EXPECT_EQ(post.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(post.header("X-Probe").has_value());
}

// The import decides its retry through the local proxy on these kinds, so each failure must land
// in its own kind.
TEST(HttpClientTest, FailuresAreClassifiedByKind) {
    FakeHttpServer server;
    server.setReply(QStringLiteral("/missing"), Reply::text(404, "gone"));
    server.setReply(QStringLiteral("/created"), Reply::text(201, "made"));
    server.setReply(QStringLiteral("/stall"), Reply::stalled());
    server.setReply(QStringLiteral("/stall-body"), Reply::stalledBody(200, "part"));
    server.setReply(QStringLiteral("/closed"), Reply::closed());
    server.setReply(QStringLiteral("/large"), Reply::text(200, QByteArray(2048, 'x')));
    server.setReply(QStringLiteral("/trickle"), Reply::trickle(200, 200ms));
    server.setReply(QStringLiteral("/trickle-500"), Reply::trickle(500, 200ms));
    const HttpClient client;
    const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort());

    HttpRequestOptions only200 = quick();
    only200.lastAcceptedStatus = 200;
    HttpRequestOptions capped = quick();
    capped.maxBodyBytes = 1024;
    // A byte every 200 ms keeps the receive time-out of 300 ms from ever passing.
    HttpRequestOptions deadline = quick();
    deadline.totalTimeout = 1500ms;

    struct Case {
        const char* name;
        QString url;
        HttpRequestOptions options;
        HttpError::Kind kind;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {
        {"refused", refusedUrl, quick(), HttpError::Kind::ConnectionError, std::nullopt},
        {"404", server.url(QStringLiteral("/missing")), quick(), HttpError::Kind::BadResponse, 404},
        {"201 where only 200 is accepted", server.url(QStringLiteral("/created")), only200,
         HttpError::Kind::BadResponse, 201},
        {"stalled before the head", server.url(QStringLiteral("/stall")), quick(),
         HttpError::Kind::ReceiveTimeout, std::nullopt},
        {"stalled in the body", server.url(QStringLiteral("/stall-body")), quick(),
         HttpError::Kind::ReceiveTimeout, std::nullopt},
        {"closed without a reply", server.url(QStringLiteral("/closed")), quick(),
         HttpError::Kind::ConnectionError, std::nullopt},
        {"body over the cap", server.url(QStringLiteral("/large")), capped,
         HttpError::Kind::TooLarge, std::nullopt},
        // Its body is never read: the status alone ends it, long before the deadline.
        {"500 with a body that trickles on", server.url(QStringLiteral("/trickle-500")), deadline,
         HttpError::Kind::BadResponse, 500},
        {"a body trickling past the overall deadline", server.url(QStringLiteral("/trickle")),
         deadline, HttpError::Kind::ReceiveTimeout, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpError error = requestError(client, QUrl(c.url), c.options);
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        EXPECT_EQ(error.status(), c.status);
        EXPECT_THAT(error.what(), Not(HasSubstr("127.0.0.1")));
        EXPECT_FALSE(error.untrustedHost()) << "no certificate was refused";
    }
}

TEST(HttpClientTest, ConnectTimeoutCoversTheWayToTheTargetButNotTheWaitForTheReply) {
    // A proxy that accepts connections and never answers its handshake: the request is never sent.
    QTcpServer silentProxy;
    ASSERT_TRUE(silentProxy.listen(QHostAddress::LocalHost, 0));
    const HttpClient throughSilentProxy(HttpClient::localSocks5Proxy(silentProxy.serverPort()));
    HttpRequestOptions options = quick();
    options.connectTimeout = 200ms;
    options.receiveTimeout = std::nullopt;
    const HttpError error =
        requestError(throughSilentProxy, QUrl(QStringLiteral("http://127.0.0.1:9/")), options);
    EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionTimeout) << error.what();

    // Once the request is out, only the receive time-out counts.
    FakeHttpServer server;
    server.setReply(QStringLiteral("/slow"), Reply::text(200, "late").withDelay(600ms));
    options.receiveTimeout = 3s;
    const HttpClient client;
    EXPECT_EQ(runTask(client.get(QUrl(server.url(QStringLiteral("/slow"))), options)).text(),
              "late");
}

TEST(HttpClientTest, ACredentialFollowsARedirectOnlyWithinItsOrigin) {
    FakeHttpServer origin;
    FakeHttpServer elsewhere;
    elsewhere.setDefaultReply(Reply::text(200, "elsewhere"));
    origin.setReply(QStringLiteral("/landing"), Reply::text(200, "landed"));
    const auto redirect = [](const QString& location) {
        Reply reply = Reply::text(307, {});
        reply.headers = {{"Location", location.toUtf8()}};
        return reply;
    };
    origin.setReply(QStringLiteral("/other-port"),
                    redirect(elsewhere.url(QStringLiteral("/push"))));
    origin.setReply(QStringLiteral("/other-name"),
                    redirect(QStringLiteral("http://localhost:%1/landing").arg(origin.port())));
    origin.setReply(QStringLiteral("/same"), redirect(origin.url(QStringLiteral("/landing"))));
    const HttpClient client;
    HttpRequestOptions withCredential = quick();
    withCredential.headers = {{"Authorization", "Basic c2VjcmV0"}};

    for (const char* path : {"/other-port", "/other-name"}) {
        SCOPED_TRACE(path);
        const HttpError error =
            requestError(client, QUrl(origin.url(QString::fromUtf8(path))), withCredential);
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse) << error.what();
        EXPECT_EQ(error.status(), 307);
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_TRUE(origin.requestsTo(QStringLiteral("/landing")).empty());

    EXPECT_EQ(runTask(client.get(QUrl(origin.url(QStringLiteral("/same"))), withCredential)).text(),
              "landed");
    ASSERT_EQ(origin.requestsTo(QStringLiteral("/landing")).size(), 1u);
    EXPECT_EQ(origin.requestsTo(QStringLiteral("/landing"))[0].header("Authorization"),
              QByteArray("Basic c2VjcmV0"));

    // A body is a credential too: a 307 would send the password again to the other host.
    for (const char* path : {"/other-port", "/other-name"}) {
        SCOPED_TRACE(path);
        try {
            runTask(client.post(QUrl(origin.url(QString::fromUtf8(path))),
                                R"({"password":"secret"})", "application/json", quick()));
            ADD_FAILURE() << "a POST followed a redirect to another origin";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.status(), 307) << error.what();
        }
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(runTask(client.post(QUrl(origin.url(QStringLiteral("/same"))), "token=t",
                                  "application/x-www-form-urlencoded", quick()))
                  .text(),
              "landed");
    EXPECT_EQ(origin.requestsTo(QStringLiteral("/landing")).back().body, "token=t");

    // Without a credential, redirects go wherever they point, as before.
    EXPECT_EQ(runTask(client.get(QUrl(origin.url(QStringLiteral("/other-port"))), quick())).text(),
              "elsewhere");
}

// A redirect loop ends at Qt's bound of 50, a redirect out of the web is refused, and a 303 turns
// a POST into a GET without its body.
TEST(HttpClientTest, RedirectsEndAtTheirBoundAndStayOnTheWeb) {
    FakeHttpServer server;
    const auto redirect = [](int status, const QString& location) {
        Reply reply = Reply::text(status, {});
        reply.headers = {{"Location", location.toUtf8()}};
        return reply;
    };
    server.setReply(QStringLiteral("/loop"), redirect(302, server.url(QStringLiteral("/loop"))));
    server.setReply(QStringLiteral("/file"), redirect(302, QStringLiteral("file:///etc/hostname")));
    server.setReply(QStringLiteral("/see-other"), redirect(303, QStringLiteral("/landing")));
    server.setReply(QStringLiteral("/landing"), Reply::text(200, "landed"));
    const HttpClient client;

    const HttpError loop = requestError(client, QUrl(server.url(QStringLiteral("/loop"))), quick());
    EXPECT_EQ(loop.kind(), HttpError::Kind::Other) << loop.what();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/loop")).size(), 51u);

    const HttpError file = requestError(client, QUrl(server.url(QStringLiteral("/file"))), quick());
    EXPECT_EQ(file.kind(), HttpError::Kind::Other) << file.what();
    EXPECT_THAT(file.what(), Not(HasSubstr("hostname")));

    EXPECT_EQ(runTask(client.post(QUrl(server.url(QStringLiteral("/see-other"))), "a=1",
                                  "application/x-www-form-urlencoded", quick()))
                  .text(),
              "landed");
    ASSERT_EQ(server.requestsTo(QStringLiteral("/landing")).size(), 1u);
    const auto landing = server.requestsTo(QStringLiteral("/landing")).front();
    EXPECT_EQ(landing.method, "GET");
    EXPECT_TRUE(landing.body.isEmpty());
    EXPECT_FALSE(landing.header("Content-Type").has_value());
}

// A body's content encoding is undone, and the cap counts what that gives: a small bomb of zeros
// ends at the cap like any large body.
TEST(HttpClientTest, AnEncodedBodyIsUndoneAndCappedAsItIsGiven) {
    FakeHttpServer server;
    const auto deflated = [](const QByteArray& plain) {
        // qCompress puts the plain size before the zlib stream, which is the deflate encoding.
        Reply reply = Reply::text(200, qCompress(plain, 9).mid(4));
        reply.headers = {{"Content-Encoding", "deflate"}};
        return reply;
    };
    server.setReply(QStringLiteral("/small"), deflated("ä line"));
    server.setReply(QStringLiteral("/bomb"), deflated(QByteArray(64 * 1024 * 1024, '\0')));
    const HttpClient client;

    EXPECT_EQ(runTask(client.get(QUrl(server.url(QStringLiteral("/small"))), quick())).text(),
              "ä line");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_THAT(server.requests().front().header("Accept-Encoding").value_or("").toStdString(),
                HasSubstr("deflate"));
    const HttpError bomb = requestError(client, QUrl(server.url(QStringLiteral("/bomb"))), quick());
    EXPECT_EQ(bomb.kind(), HttpError::Kind::TooLarge) << bomb.what();
}

// TLS is verified: a server whose certificate no authority of the system signed gets no request,
// and the failure names the host whose certificate was refused.
TEST(HttpClientTest, AServerWithAnUnknownCertificateIsRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60'000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile keyFile(key);
    QFile certificateFile(certificate);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(configuration);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool requested = false;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        QSslSocket* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
        QObject::connect(socket, &QSslSocket::readyRead, [&requested] { requested = true; });
    });

    const HttpClient client;
    // The handshake's failure ends the request; a time-out would say nothing of it.
    HttpRequestOptions patient;
    patient.connectTimeout = 60s;
    patient.receiveTimeout = 60s;
    const HttpError error = requestError(
        client, QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort())), patient);
    EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionError) << error.what();
    // The host is named for the user, apart from the message that logs carry.
    EXPECT_EQ(error.untrustedHost(), std::optional<std::string>("127.0.0.1"));
    EXPECT_THAT(error.what(), Not(HasSubstr("127.0.0.1")));
    EXPECT_FALSE(requested);
}

// A redirect's target has a certificate of its own: the host named is the one whose certificate
// was refused, not the first address asked.
TEST(HttpClientTest, ARefusedCertificateNamesTheHostItWasFor) {
    HttpsListServer target("list");
    FakeHttpServer front;
    Reply redirect = Reply::text(302, {});
    redirect.headers = {
        {"Location", QStringLiteral("https://localhost:%1/list").arg(target.port()).toUtf8()}};
    front.setReply(QStringLiteral("/"), redirect);
    HttpRequestOptions patient;
    patient.connectTimeout = 60s;
    patient.receiveTimeout = 60s;

    const HttpError error =
        requestError(HttpClient(), QUrl(front.url(QStringLiteral("/"))), patient);
    EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionError) << error.what();
    EXPECT_EQ(error.untrustedHost(), std::optional<std::string>("localhost"));
    EXPECT_GE(target.handshakes(), 1);
    EXPECT_EQ(target.requests(), 0);
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreRequested) {
    FakeHttpServer server;
    server.setReply(QStringLiteral("/"), Reply::text(200, "web"));
    const HttpClient client;
    for (const char* url : {"file:///etc/hostname", "qrc:/flags/de.png", "data:text/plain,hello",
                            "ftp://127.0.0.1/x", "http:///no-host", "not a url"}) {
        SCOPED_TRACE(url);
        const HttpError error = requestError(client, QUrl(QString::fromUtf8(url)), quick());
        EXPECT_EQ(error.kind(), HttpError::Kind::Other);
        EXPECT_THAT(error.what(), Not(HasSubstr("hostname")));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(runTask(client.get(QUrl(server.url(QStringLiteral("/")).toUpper()), quick())).text(),
              "web")
        << "the scheme is case-insensitive";
}

TEST(HttpClientTest, ARequestOutlivesItsClient) {
    FakeHttpServer server;
    server.setReply(QStringLiteral("/slow"), Reply::text(200, "still here").withDelay(200ms));
    auto client = std::make_unique<HttpClient>();
    auto task = client->get(QUrl(server.url(QStringLiteral("/slow"))), quick());
    client.reset();
    EXPECT_EQ(runTask(std::move(task)).text(), "still here");
}

// A request that nobody awaits but the coroutine that made it: its end, told by the client's own
// event handling, lets the last reference to that client's machinery go.
TEST(HttpClientTest, RequestsOfNoAwaiterOutliveTheirClient) {
    FakeHttpServer server;
    server.setReply(QStringLiteral("/slow"), Reply::text(200, "still here").withDelay(200ms));
    auto client = std::make_unique<HttpClient>();
    int ended = 0;
    const auto ask = [&](HttpClient& from) -> QCoro::Task<void> {
        const HttpResponse response =
            co_await from.get(QUrl(server.url(QStringLiteral("/slow"))), quick());
        EXPECT_EQ(response.text(), "still here");
        ++ended;
    };
    for (int i = 0; i < 3; ++i) {
        spawnGuarded(ask(*client));
    }
    client.reset();
    EXPECT_TRUE(runUntil([&] { return ended == 3; }, 20s));
}

TEST(HttpClientTest, ProxiedRequestsGoThroughARealSocks5Server) {
    Socks5Server proxy;
    FakeHttpServer server;
    server.setReply(QStringLiteral("/via"), Reply::text(200, "proxied"));
    const HttpClient client(HttpClient::localSocks5Proxy(proxy.port()));
    EXPECT_EQ(runTask(client.get(QUrl(server.url(QStringLiteral("/via"))), quick())).text(),
              "proxied");
    ASSERT_EQ(server.requestCount(), 1u);

    const HttpClient deadProxy(HttpClient::localSocks5Proxy(freeLoopbackPort()));
    EXPECT_EQ(requestError(deadProxy, QUrl(server.url(QStringLiteral("/via"))), quick()).kind(),
              HttpError::Kind::ConnectionError);
    EXPECT_EQ(server.requestCount(), 1u);
}

// A server that never ends its body (chunked, plain, or past its length), one line of its reply
// (a chunk size, a header, the status line, a trailer), its head or its trailers: the request ends
// with the size error at the cap at the latest, the connection is closed within a second or two of
// the cap (no more is read behind the error), and the process never held much more than the cap,
// however small the chunks and however busy the window. Qt starts a request with a body, and the
// one a redirect leads to, later than the others, where a read buffer set with the reply had not
// reached it: Qt then read the connection without end; and Qt held the lines of a reply's framing
// whole, however long, where no cap counted them.
TEST(HttpClientTest, AnEndlessReplyEndsAtTheCapAndItsConnectionCloses) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds freed memory back, so the resident size says nothing";
#endif
    using Part = EndlessReplyServer::Endless;
    enum class Asked { ByGet, ByPost, ThroughARedirect };
    struct Case {
        const char* name;
        std::variant<std::size_t, Part> endless;  // the chunks' size, or what never ends
        std::int64_t cap;
        Asked asked;
    };
    const std::int64_t defaultCap = HttpRequestOptions{}.maxBodyBytes;
    const std::vector<Case> cases = {
        {"chunks of 1 KiB, the default cap", std::size_t{1024}, defaultCap, Asked::ByGet},
        {"chunks of one byte", std::size_t{1}, 256 * 1024, Asked::ByGet},
        {"the reply to a request with a body", std::size_t{1024}, defaultCap, Asked::ByPost},
        {"the reply a redirect leads to", std::size_t{1024}, defaultCap, Asked::ThroughARedirect},
        {"a chunk-size line", Part::ChunkSizeLine, defaultCap, Asked::ByGet},
        {"a header line", Part::HeaderLine, defaultCap, Asked::ByGet},
        {"the status line", Part::StatusLine, defaultCap, Asked::ByGet},
        {"a trailer line", Part::TrailerLine, defaultCap, Asked::ByGet},
        {"header lines", Part::HeaderLines, defaultCap, Asked::ByGet},
        {"trailer lines", Part::TrailerLines, defaultCap, Asked::ByGet},
        {"a body without a length or chunks", Part::PlainBody, defaultCap, Asked::ByGet},
        {"a body announced as a gigabyte", Part::GigabyteBody, defaultCap, Asked::ByGet},
        {"a chunk-size line after a redirect", Part::ChunkSizeLine, defaultCap,
         Asked::ThroughARedirect},
        {"a header line in reply to a POST", Part::HeaderLine, defaultCap, Asked::ByPost},
    };
    const HttpClient client;
    FakeHttpServer front;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EndlessReplyServer> made = std::visit(
            [](auto endless) { return std::make_unique<EndlessReplyServer>(endless); }, c.endless);
        EndlessReplyServer& server = *made;
        server.timeCloseFrom(static_cast<std::size_t>(c.cap));
        Reply moved = Reply::text(302, {});
        moved.headers = {{"Location", server.url().toUtf8()}};
        front.setReply(QStringLiteral("/moved"), moved);
        const QUrl url(c.asked == Asked::ThroughARedirect ? front.url(QStringLiteral("/moved"))
                                                          : server.url());
        HttpRequestOptions options = quick();
        options.receiveTimeout = 10s;
        options.totalTimeout = 60s;
        options.maxBodyBytes = c.cap;
        resetPeakResident();
        const std::int64_t start = residentBytes("VmRSS:");
        const BusyWindow busy;
        const HttpError error = [&] {
            try {
                runTask(c.asked == Asked::ByPost ? client.post(url, "report", "text/plain", options)
                                                 : client.get(url, options),
                        60s);
            } catch (const HttpError& e) {
                return e;
            }
            throw std::runtime_error("the endless reply did not fail");
        }();
        EXPECT_EQ(error.kind(), HttpError::Kind::TooLarge) << error.what();
        EXPECT_TRUE(runUntil([&] { return server.clientClosed(); }, 20s))
            << "the reply went on behind its error: " << server.bytesSent() << " bytes sent";
        const std::optional<std::chrono::milliseconds> delay = server.closeDelay();
        ASSERT_TRUE(delay.has_value());
        EXPECT_LE(*delay, 2s) << "closed " << delay->count() << " ms after the cap";
        const std::int64_t peak = residentBytes("VmHWM:");
        EXPECT_GT(start, 0);
        EXPECT_LT(peak, 200 * 1024 * 1024) << server.bytesSent() << " bytes sent";
        EXPECT_LT(peak - start, 100 * 1024 * 1024) << server.bytesSent() << " bytes sent";
        std::cout << c.name << ": " << server.bytesSent() << " bytes sent, closed "
                  << delay->count() << " ms after the cap, resident peak " << (peak - start) / 1024
                  << " KiB above the start\n";
    }
}

// Whatever ends a request before its reply is whole closes its connection: the server sees it.
TEST(HttpClientTest, ARequestEndedEarlyClosesItsConnection) {
    struct Case {
        const char* name;
        HttpError::Kind kind;
        // Whether the request ends only after the server has answered.
        bool answered;
        // Adjusts the options; gives what the test does once the server has answered the head.
        std::function<std::function<void()>(HttpRequestOptions&)> prepare;
    };
    const std::vector<Case> cases = {
        {"its owner went while the body was awaited", HttpError::Kind::Cancelled, true,
         [](HttpRequestOptions& options) -> std::function<void()> {
             auto owner = std::make_shared<std::unique_ptr<QObject>>(std::make_unique<QObject>());
             options.owner = QPointer<QObject>(owner->get());
             return [owner] { owner->reset(); };
         }},
        {"its owner was gone before it started", HttpError::Kind::Cancelled, false,
         [](HttpRequestOptions& options) -> std::function<void()> {
             options.owner = QPointer<QObject>();
             return [] {};
         }},
        {"the body stalled past the receive time-out", HttpError::Kind::ReceiveTimeout, true,
         [](HttpRequestOptions& options) -> std::function<void()> {
             options.receiveTimeout = 300ms;
             return [] {};
         }},
    };
    const HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The head, then nothing: the reply is never whole.
        EndlessReplyServer server(0);
        HttpRequestOptions options = quick();
        options.receiveTimeout = 30s;
        const std::function<void()> onAnswered = c.prepare(options);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (server.answered()) {
                watch.stop();
                onAnswered();
            }
        });
        watch.start(10);
        const HttpError error = requestError(client, QUrl(server.url()), options);
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        if (c.answered) {
            EXPECT_TRUE(server.answered());
        }
        if (server.answered()) {
            EXPECT_TRUE(runUntil([&] { return server.clientClosed(); }, 20s));
        }
    }
}
