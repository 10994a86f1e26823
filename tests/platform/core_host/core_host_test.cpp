#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>

#include "platform/core_host/core_features.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/inbound_probe.h"
#include "platform/core_host/traffic_watch.h"
#include "proxy_fixtures.h"
#include "shared_channel/channel_error.h"
#include "shared_channel/core_access.h"
#include "shared_channel/server_problem_report.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/web_socket_client.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/proxy_core/counting_relay.h"
#include "support/proxy_core/socks5_server.h"
#include "support/proxy_core/test_certificate.h"
#include "support/proxy_core/upstream_link.h"
#include "support/proxy_core/user_fetches.h"
#include "support/test_clock.h"

namespace {

using ProxyFixtures::clientConfiguration;
using ProxyFixtures::fetch;

const QByteArray pageBody(3000, 'x');
const QString pagePath = QStringLiteral("/page");
// The check site of a connection, and what a measurement without an address fetches.
const QString checkPath = QStringLiteral("/check");

// The application's answer to a lost connection: the scripted candidates, and who asked.
class ScriptedAlternatives final : public AlternativeServers {
public:
    QCoro::Task<std::vector<Candidate>> candidates(std::string lostVpnId) override {
        asked.push_back(std::move(lostVpnId));
        co_return offered;
    }
    std::vector<Candidate> offered;
    std::vector<std::string> asked;
};

QNetworkProxy socks(int port, const QString& user = {}, const QString& password = {}) {
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(port),
                         user, password);
}

QNetworkProxy http(int port, const QString& user = {}, const QString& password = {}) {
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(port), user,
                         password);
}

class CoreHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web.setDefaultReply(FakeHttpServer::Reply::text(200, pageBody));
        const auto programs = ProxyFixtures::programs();
        m_host = std::make_unique<CoreHost>(CoreHostOptions{
            .token = m_access.token,
            .coreProgram = programs.core,
            .defaultMeasurementUrl = m_web.url(checkPath).toStdString(),
            .alternatives = m_alternatives,
            .clock = m_hostClock,
            .trafficTiming = m_trafficTiming,
        });
        // Held, as every port a test picks for a listener, until the fixture ends: a port let go
        // before its listener binds it can meanwhile become another test's port, or the local end
        // of another program's connection.
        m_socketPort = m_ports.take().value();
        call("initializeCore", {{"port", std::to_string(m_socketPort)},
                                {"directory", m_directory.path().toStdString()},
                                {"environment", "production"}});
        m_client = std::make_unique<WebSocketClient>(m_access.clientAddress(m_socketPort),
                                                     Clock::system());
        m_subscriptions.push_back(m_client->listenToStatistic([this](const Statistic& s) {
            if (!s.id.empty()) {
                m_statistics.push_back(s);
            }
        }));
        m_subscriptions.push_back(
            m_client->listenToResponseCommand([this](const ResponseCommand& r) {
                if (r.type == ResponseCommandType::measurement) {
                    m_responses.push_back(r);
                }
            }));
        m_subscriptions.push_back(m_client->listenToVariables([this](const Variable& v) {
            if (v.name != VariableName::none) {
                m_variables.push_back(v);
            }
        }));
        m_client->open();
        ASSERT_TRUE(runUntil([&] {
            return m_client->connectionState() == WebSocketClient::ConnectionState::connected;
        }));
    }

    void TearDown() override {
        m_client.reset();
        m_host.reset();
    }

    QVariant call(const std::string& method, VpnChannel::Arguments arguments = {}) {
        return runTask(m_host->invoke(method, std::move(arguments)), 15s);
    }

    std::string connected() { return call("connectedVpn").toString().toStdString(); }

    bool waitUntilConnected() {
        return pollUntil([&] { return connected() == "connected"; }, 60s, 100ms);
    }

    VpnChannel::Arguments startArguments(const Json& configuration,
                                         const std::string& setting = R"({"mode":"proxy"})") {
        return {{"config", configuration.dump()},
                {"setting", setting},
                {"vpnId", "server-1"},
                {"tagBound", "proxy"},
                {"autoSwitch", "1"}};
    }

    // Free ports for the connection's SOCKS and HTTP inbounds, kept in m_socks and m_http and held
    // until the fixture ends: the core binds them beside the holder, nobody else can.
    void chooseInboundPorts() {
        m_socks = m_ports.take().value();
        m_http = m_ports.take().value();
    }

    // A running connection through a local VMess server; its inbound ports are kept.
    void connectThroughVmess(const std::string& setting = R"({"mode":"proxy"})") {
        ASSERT_TRUE(m_vmess.start());
        chooseInboundPorts();
        EXPECT_EQ(
            call("startVpn",
                 startArguments(clientConfiguration(m_vmess.port(), m_socks, m_http), setting)),
            QVariant(QStringLiteral("starting")));
        ASSERT_TRUE(waitUntilConnected());
    }

    // A start on `arguments` whose first fetch of `page` goes through the local proxy as soon as
    // it takes connections, before the start's checks are over; it then reads connected.
    void startCarryingAtOnce(const VpnChannel::Arguments& arguments, const QUrl& page) {
        ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
        ASSERT_TRUE(
            pollUntil([&] { return runTask(InboundProbe::accepts("127.0.0.1", m_socks, 200ms)); },
                      60s, 10ms));
        ASSERT_EQ(fetch(page, socks(m_socks)), pageBody);
        ASSERT_TRUE(pollUntil([&] { return connected() == "connected"; }, 60s, 100ms))
            << coreLog().toStdString();
    }

    VpnChannel::Arguments measureArguments(const Json& configuration, const std::string& id,
                                           const std::string& url,
                                           const std::string& timeout = "5") {
        return {{"config", configuration.dump()}, {"url", url}, {"timeout", timeout}, {"id", id}};
    }

    std::vector<ResponseCommand> responsesOf(const std::string& id) const {
        std::vector<ResponseCommand> found;
        for (const auto& response : m_responses) {
            if (response.id == id) {
                found.push_back(response);
            }
        }
        return found;
    }

    // The switches the host reported, in order.
    std::vector<ServerSwitch> switchesReported() const {
        std::vector<ServerSwitch> found;
        for (const auto& variable : m_variables) {
            if (variable.name == VariableName::serverSwitch) {
                found.push_back(ServerSwitch::fromText(variable.value).value_or(ServerSwitch{}));
            }
        }
        return found;
    }

    // What the host found wrong with lost servers it did not switch away from, in order.
    std::vector<ServerProblemReport> problemsReported() const {
        std::vector<ServerProblemReport> found;
        for (const auto& variable : m_variables) {
            if (variable.name == VariableName::serverProblem) {
                found.push_back(
                    ServerProblemReport::fromText(variable.value).value_or(ServerProblemReport{}));
            }
        }
        return found;
    }

    QString coreLog() const {
        QFile file(QDir(m_directory.path()).filePath(QStringLiteral("core.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Clock* m_hostClock = &Clock::system();
    TrafficWatch::Timing m_trafficTiming;
    QTemporaryDir m_directory;
    std::shared_ptr<ScriptedAlternatives> m_alternatives = std::make_shared<ScriptedAlternatives>();
    CoreAccess m_access = CoreAccess::generate();
    LoopbackPorts m_ports;
    FakeHttpServer m_web;
    ProxyFixtures::VmessServer m_vmess{m_ports};
    std::unique_ptr<CoreHost> m_host;
    int m_socketPort = 0;
    int m_socks = 0;
    int m_http = 0;
    std::unique_ptr<WebSocketClient> m_client;
    std::vector<Subscription> m_subscriptions;
    std::vector<Statistic> m_statistics;
    std::vector<ResponseCommand> m_responses;
    std::vector<Variable> m_variables;
};

TEST_F(CoreHostTest, ConnectsThroughALocalServerAndReportsItsTraffic) {
    connectThroughVmess();
    ASSERT_TRUE(runUntil([&] { return !m_statistics.empty(); }, 5s));
    const auto before = m_statistics.back().totalDownLink.value_or(0);

    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), http(m_http)), pageBody);
    EXPECT_EQ(m_web.requestsTo(pagePath).size(), 2u);
    // "connected" came after the check site answered through the server.
    EXPECT_FALSE(m_web.requestsTo(checkPath).empty());

    ASSERT_TRUE(runUntil(
        [&] { return m_statistics.back().totalDownLink.value_or(0) >= before + 6000; }, 5s));
    const auto& latest = m_statistics.back();
    EXPECT_EQ(latest.id, "server-1");
    EXPECT_GT(latest.totalUpLink.value_or(0), 0);
    EXPECT_TRUE(latest.dateTime.has_value());

    EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));
    EXPECT_NE(connected(), "connected");
    EXPECT_FALSE(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)).has_value());
}

// A host whose traffic check runs faster than the user's, so that a loss is seen in seconds.
class CoreHostLossTest : public CoreHostTest {
protected:
    // A round of the switch starts eight measurement cores at once; on a busy machine that
    // needs more than a couple of seconds, so the check's time-out here is nearer the user's.
    CoreHostLossTest() {
        m_trafficTiming = {.checkPeriod = 1000ms, .checkTimeout = 6000ms, .retryPause = 250ms};
    }

    // The loss and the switch's rounds take seconds on a quiet machine (three rounds about half a
    // minute); a busy one stretches every check and every core's start, so the waits for them are
    // bounded only against a hang.
    static constexpr std::chrono::seconds lossAndSwitch{150};
};

TEST_F(CoreHostLossTest, ALostConnectionSwitchesToTheCandidateThatAnswersAndNamesIt) {
    ProxyFixtures::VmessServer first(m_ports);
    ProxyFixtures::VmessServer second(m_ports);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    chooseInboundPorts();
    const auto towards = [&](int serverPort) {
        return clientConfiguration(serverPort, m_socks, m_http).dump();
    };
    const int deadPort = m_ports.take().value();
    Json grpc = clientConfiguration(second.port(), m_socks, m_http);
    grpc["outbounds"][0]["streamSettings"] = {{"network", "grpc"}};
    m_alternatives->offered = {
        {"refused", grpc.dump()}, {"dead", towards(deadPort)}, {"live", towards(second.port())}};
    ASSERT_EQ(call("startVpn", startArguments(Json::parse(towards(first.port())))),
              QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());

    first.stop();
    // The loss, the question, the candidates' measurement and the new core's first check.
    ASSERT_TRUE(runUntil(
        [&] {
            return std::any_of(m_variables.begin(), m_variables.end(), [](const Variable& v) {
                return v.name == VariableName::currentVPNId;
            });
        },
        lossAndSwitch))
        << coreLog().toStdString();
    EXPECT_EQ(m_alternatives->asked, std::vector<std::string>{"server-1"});
    const auto reported =
        std::find_if(m_variables.begin(), m_variables.end(),
                     [](const Variable& v) { return v.name == VariableName::currentVPNId; });
    EXPECT_EQ(reported->value, "live");
    ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
    ASSERT_TRUE(
        runUntil([&] { return !m_statistics.empty() && m_statistics.back().id == "live"; }, 5s));
    m_ports.release(deadPort);
}

TEST_F(CoreHostLossTest, WithoutAutomaticSwitchingALostConnectionStaysOnItsServer) {
    ProxyFixtures::VmessServer first(m_ports);
    ProxyFixtures::VmessServer second(m_ports);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    chooseInboundPorts();
    m_alternatives->offered = {
        {"live", clientConfiguration(second.port(), m_socks, m_http).dump()}};
    auto arguments = startArguments(clientConfiguration(first.port(), m_socks, m_http));
    arguments["autoSwitch"] = "0";
    ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());

    first.stop();
    ASSERT_TRUE(pollUntil([&] { return connected() == "lost"; }, lossAndSwitch, 500ms))
        << coreLog().toStdString();
    runFor(m_trafficTiming.checkTimeout);
    EXPECT_EQ(connected(), "lost");
    EXPECT_TRUE(m_alternatives->asked.empty());
    // The server's end refuses the connection: nothing better to say than its silence.
    EXPECT_EQ(problemsReported(),
              (std::vector<ServerProblemReport>{{"server-1", ServerProblem::silent}}));
    EXPECT_TRUE(switchesReported().empty());
}

// The switch finds none of the others answering: the application is told, and the connection
// stays lost on its server.
TEST_F(CoreHostLossTest, WhenNoOtherServerAnswersTheApplicationIsToldSo) {
    ProxyFixtures::VmessServer first(m_ports);
    ASSERT_TRUE(first.start());
    chooseInboundPorts();
    const int deadPort = m_ports.take().value();
    m_alternatives->offered = {{"dead", clientConfiguration(deadPort, m_socks, m_http).dump()}};
    ASSERT_EQ(call("startVpn", startArguments(clientConfiguration(first.port(), m_socks, m_http))),
              QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());

    first.stop();
    ASSERT_TRUE(runUntil([&] { return !switchesReported().empty(); }, lossAndSwitch))
        << coreLog().toStdString();
    EXPECT_EQ(switchesReported(), (std::vector<ServerSwitch>{{.from = "server-1", .to = ""}}));
    EXPECT_EQ(connected(), "lost");
    m_ports.release(deadPort);
}

// With 22 servers and only the 20th alive, the switch goes on past the first rounds until it
// reaches it, and names it.
TEST_F(CoreHostLossTest, ASwitchTriesTheWholeListInRoundsUntilOneAnswers) {
    ProxyFixtures::VmessServer first(m_ports);
    ProxyFixtures::VmessServer live(m_ports);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(live.start());
    chooseInboundPorts();
    std::vector<int> deadPorts;
    for (int number = 2; number <= 22; ++number) {
        int port = live.port();
        if (number != 20) {
            deadPorts.push_back(m_ports.take().value());
            port = deadPorts.back();
        }
        m_alternatives->offered.push_back({"server-" + std::to_string(number),
                                           clientConfiguration(port, m_socks, m_http).dump()});
    }
    ASSERT_EQ(call("startVpn", startArguments(clientConfiguration(first.port(), m_socks, m_http))),
              QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());

    first.stop();
    // The loss, then three rounds of eight.
    ASSERT_TRUE(runUntil([&] { return !switchesReported().empty(); }, lossAndSwitch))
        << coreLog().toStdString();
    EXPECT_EQ(switchesReported(),
              (std::vector<ServerSwitch>{{.from = "server-1", .to = "server-20"}}));
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
    for (const int port : deadPorts) {
        m_ports.release(port);
    }
}

// A server that takes the connection but refuses the user's id carries nothing, while the check
// site answers without it: the connection is lost, said to refuse the credentials, and moved to a
// server that carries traffic.
TEST_F(CoreHostLossTest, AServerThatRefusesTheUsersIdIsLostAndLeftForOneThatCarries) {
    ProxyFixtures::VmessServer refusing(m_ports);
    ProxyFixtures::VmessServer live(m_ports);
    ASSERT_TRUE(refusing.start());
    ASSERT_TRUE(live.start());
    chooseInboundPorts();
    Json wrongId = clientConfiguration(refusing.port(), m_socks, m_http);
    wrongId["outbounds"][0]["settings"]["vnext"][0]["users"][0]["id"] =
        "0f6d3b2a-51c4-4e8b-9d27-6a1c0e5f4b93";
    m_alternatives->offered = {{"live", clientConfiguration(live.port(), m_socks, m_http).dump()}};
    ASSERT_EQ(call("startVpn", startArguments(wrongId)), QVariant(QStringLiteral("starting")));
    ASSERT_FALSE(pollUntil([&] { return connected() == "connected"; }, 3s, 100ms));

    ASSERT_TRUE(runUntil([&] { return !switchesReported().empty(); }, lossAndSwitch))
        << coreLog().toStdString();
    EXPECT_EQ(switchesReported(),
              (std::vector<ServerSwitch>{
                  {.from = "server-1", .to = "live", .problem = ServerProblem::credentials}}));
    ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
}

// Over TLS with a certificate the connection does not trust, the core refuses the server and so
// does the check: the connection is lost on it (switching off) and the certificate is named. The
// way out the user is told, allowing any certificate, connects through the same server.
TEST_F(CoreHostLossTest, ACertificateTheConnectionDoesNotTrustIsNamedAndAllowingItConnects) {
    const TestCertificate certificate("localhost");
    ProxyFixtures::VmessServer server(
        m_ports,
        ProxyFixtures::tlsServerStream(certificate.certificateFile(), certificate.keyFile()));
    ASSERT_TRUE(server.start());
    chooseInboundPorts();
    for (const bool allowInsecure : {false, true}) {
        SCOPED_TRACE(allowInsecure ? "allowed" : "checked");
        Json configuration = clientConfiguration(server.port(), m_socks, m_http);
        configuration["outbounds"][0]["streamSettings"] =
            ProxyFixtures::tlsClientStream("localhost", allowInsecure);
        auto arguments = startArguments(configuration);
        arguments["autoSwitch"] = "0";
        ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
        if (allowInsecure) {
            ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
            EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
        } else {
            ASSERT_TRUE(pollUntil([&] { return connected() == "lost"; }, lossAndSwitch, 200ms))
                << coreLog().toStdString();
            EXPECT_EQ(problemsReported(),
                      (std::vector<ServerProblemReport>{{"server-1", ServerProblem::certificate}}));
        }
        EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));
    }
    EXPECT_EQ(problemsReported().size(), 1u);
}

// Asked about a server whose test got no answer, the host says what is wrong with it: the
// handshake and the check sites fetched without it, as the traffic check asks them.
TEST_F(CoreHostTest, ADiagnosisNamesWhatIsWrongWithAServer) {
    const TestCertificate certificate("localhost");
    ProxyFixtures::VmessServer tls(
        m_ports,
        ProxyFixtures::tlsServerStream(certificate.certificateFile(), certificate.keyFile()));
    ASSERT_TRUE(m_vmess.start());
    ASSERT_TRUE(tls.start());
    const int dead = m_ports.take().value();
    const std::string answering = Json::array({m_web.url(checkPath).toStdString()}).dump();
    const std::string silent =
        Json::array({"http://127.0.0.1:" + std::to_string(dead) + "/"}).dump();
    Json untrusted = clientConfiguration(tls.port(), 1080, 1081);
    untrusted["outbounds"][0]["streamSettings"] =
        ProxyFixtures::tlsClientStream("localhost", false);
    const struct {
        const char* name;
        Json configuration;
        std::string sites;
        std::string expected;
    } cases[] = {
        {"a server that takes the connection, sites that answer",
         clientConfiguration(m_vmess.port(), 1080, 1081), answering, "credentials"},
        {"a server that takes the connection, sites that answer nowhere",
         clientConfiguration(m_vmess.port(), 1080, 1081), silent, "works"},
        {"a server gone, sites that answer", clientConfiguration(dead, 1080, 1081), answering,
         "silent"},
        {"a certificate not trusted", untrusted, answering, "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            call("diagnoseServer", {{"config", c.configuration.dump()}, {"checkSites", c.sites}}),
            QVariant(QString::fromStdString(c.expected)));
    }
    EXPECT_THROW(runTask(m_host->invoke("diagnoseServer", {{"config", "no json"}})), ChannelError);
    m_ports.release(dead);
}

// The check through the server, shortened: 60 s of the user's checks pass in a few seconds.
class CoreHostQuickCheckTest : public CoreHostTest {
protected:
    CoreHostQuickCheckTest() {
        m_trafficTiming = {.checkPeriod = 300ms, .checkTimeout = 1500ms, .retryPause = 100ms};
    }

    // Whether the answer stays "connected" for as many checks as 60 s of the user's timing holds,
    // and long enough after for two failing checks in a row to have shown.
    bool staysConnectedForAMinuteOfChecks() {
        const auto userChecks = 60s / TrafficWatch::Timing{}.checkPeriod;
        const auto span = userChecks * m_trafficTiming.checkPeriod +
                          2 * (m_trafficTiming.checkTimeout + m_trafficTiming.retryPause);
        // Counted in turns of at least 100 ms each, so a busy machine only makes the span longer.
        const auto turns = std::chrono::milliseconds(span) / 100ms;
        for (std::int64_t turn = 0; turn < turns; ++turn) {
            const std::string answer = connected();
            if (answer != "connected") {
                ADD_FAILURE() << "the connection read \"" << answer << "\" at turn " << turn;
                return false;
            }
            runFor(100ms);
        }
        return true;
    }

    VpnChannel::Arguments argumentsWithSites(const Json& configuration, const Json& sites) {
        auto arguments = startArguments(configuration);
        arguments["checkSites"] = sites.dump();
        arguments["autoSwitch"] = "0";
        return arguments;
    }

    // Once the inbound accepts: the user's own traffic (a download that trickles on) makes the
    // connection connected and keeps it so for a minute of checks; idle after, nothing shows that
    // the server works and it is lost.
    void expectConnectedWhileTrafficFlowsThenLost() {
        ASSERT_TRUE(pollUntil(
            [&] { return runTask(InboundProbe::accepts("127.0.0.1", m_socks, 200ms)); }, 60s));
        const QString streamPath = QStringLiteral("/stream");
        m_web.setReply(streamPath, FakeHttpServer::Reply::trickle(200, 50ms));
        QNetworkAccessManager browser;
        browser.setProxy(socks(m_socks));
        std::unique_ptr<QNetworkReply> download(
            browser.get(QNetworkRequest(QUrl(m_web.url(streamPath)))));
        // Once seen failing on a busy machine with no sign of the download in the core's log:
        // what became of the download says where it went.
        ASSERT_TRUE(pollUntil([&] { return connected() == "connected"; }, 60s, 100ms))
            << "download: " << download->errorString().toStdString() << ", "
            << download->bytesAvailable() << " bytes\n"
            << coreLog().toStdString();
        EXPECT_TRUE(staysConnectedForAMinuteOfChecks());
        EXPECT_EQ(download->error(), QNetworkReply::NoError);

        download->abort();
        EXPECT_TRUE(pollUntil([&] { return connected() == "lost"; }, 60s, 100ms))
            << coreLog().toStdString();
    }
};

// A server that carries traffic while no check site can be reached through it: the sites answer
// with errors, or are refused behind the server. It stays connected; the user's sites are the
// ones asked, the measurements' own site is not.
TEST_F(CoreHostQuickCheckTest, AWorkingServerStaysConnectedWhileEveryCheckSiteFailsThroughIt) {
    const QString errorPath = QStringLiteral("/error");
    m_web.setReply(errorPath, FakeHttpServer::Reply::text(503, "down"));
    const int deadA = m_ports.take().value();
    const int deadB = m_ports.take().value();
    QUrl elsewhere(m_web.url(errorPath));
    elsewhere.setHost(QStringLiteral("localhost"));
    const struct {
        const char* name;
        Json sites;
    } cases[] = {
        {"the sites answer errors",
         Json::array({m_web.url(errorPath).toStdString(), elsewhere.toString().toStdString()})},
        {"the sites are refused behind the server",
         Json::array({"http://127.0.0.1:" + std::to_string(deadA) + "/",
                      "http://localhost:" + std::to_string(deadB) + "/generate_204"})},
    };
    ASSERT_TRUE(m_vmess.start());
    chooseInboundPorts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            call("startVpn",
                 argumentsWithSites(clientConfiguration(m_vmess.port(), m_socks, m_http), c.sites)),
            QVariant(QStringLiteral("starting")));
        ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
        EXPECT_TRUE(staysConnectedForAMinuteOfChecks());
        EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
        EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));
    }
    EXPECT_GE(m_web.requestsTo(errorPath).size(), 2u);
    EXPECT_TRUE(m_web.requestsTo(checkPath).empty());
    m_ports.release(deadA);
    m_ports.release(deadB);
}

// Over mKCP the server has no handshake to ask and no check site answers through it: the user's
// own traffic (a download that trickles on) is what shows it works, and the connection is lost
// once that stops.
TEST_F(CoreHostQuickCheckTest, TheUsersOwnTrafficIsProofWhenNoCheckSiteAnswers) {
    const Json kcp{{"network", "kcp"}, {"kcpSettings", {{"header", {{"type", "none"}}}}}};
    ProxyFixtures::VmessServer server(m_ports, kcp);
    ASSERT_TRUE(server.start());
    chooseInboundPorts();
    Json configuration = clientConfiguration(server.port(), m_socks, m_http);
    configuration["outbounds"][0]["streamSettings"] = kcp;
    const int dead = m_ports.take().value();
    ASSERT_EQ(
        call("startVpn",
             argumentsWithSites(configuration,
                                Json::array({"http://127.0.0.1:" + std::to_string(dead) + "/"}))),
        QVariant(QStringLiteral("starting")));
    expectConnectedWhileTrafficFlowsThenLost();
    m_ports.release(dead);
}

// The quick check with the user's pause before a second check: the user's first fetches, made
// from the moment the local proxy takes them, come back before a start's two checks are over.
class CoreHostCarriedTrafficTest : public CoreHostQuickCheckTest {
protected:
    CoreHostCarriedTrafficTest() { m_trafficTiming.retryPause = TrafficWatch::Timing{}.retryPause; }
};

// A server whose own side blocks the check site, which answers without it. Once the user's traffic
// has come back through it, the site's silence there says nothing against the server, whose
// handshake passes: it stays connected while the fetches pass and for a minute of checks after,
// with no switch, no problem said, and the site no longer asked around the server. A start on it
// that carries nothing is judged by the site as before: the server takes the connection and
// carries nothing, and the connection moves to one that carries.
TEST_F(CoreHostCarriedTrafficTest, AServerThatBlocksTheCheckSiteStaysConnectedOnceItCarried) {
    FakeHttpServer checkSite;
    checkSite.setDefaultReply(FakeHttpServer::Reply::text(204, {}));
    ProxyFixtures::VmessServer server(m_ports);
    server.blockPort(checkSite.port());
    ProxyFixtures::VmessServer live(m_ports);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(live.start());
    chooseInboundPorts();
    m_alternatives->offered = {{"live", clientConfiguration(live.port(), m_socks, m_http).dump()}};
    auto arguments = argumentsWithSites(
        clientConfiguration(server.port(), m_socks, m_http),
        Json::array({checkSite.url(QStringLiteral("/generate_204")).toStdString()}));
    arguments["autoSwitch"] = "1";
    const QUrl page(m_web.url(pagePath));

    ASSERT_NO_FATAL_FAILURE(startCarryingAtOnce(arguments, page));
    for (int number = 0; number < 10; ++number) {
        ASSERT_EQ(fetch(page, socks(m_socks)), pageBody) << "fetch " << number;
        ASSERT_EQ(connected(), "connected") << "after fetch " << number;
        runFor(m_trafficTiming.checkPeriod);
    }
    const auto askedDirectly = checkSite.requests().size();
    EXPECT_TRUE(staysConnectedForAMinuteOfChecks()) << coreLog().toStdString();
    EXPECT_EQ(checkSite.requests().size(), askedDirectly);
    EXPECT_TRUE(switchesReported().empty());
    EXPECT_TRUE(problemsReported().empty());
    EXPECT_TRUE(m_alternatives->asked.empty());
    EXPECT_EQ(fetch(page, socks(m_socks)), pageBody);
    EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));

    ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(runUntil([&] { return !switchesReported().empty(); }, 60s))
        << coreLog().toStdString();
    EXPECT_EQ(switchesReported(),
              (std::vector<ServerSwitch>{
                  {.from = "server-1", .to = "live", .problem = ServerProblem::credentials}}));
    EXPECT_GT(checkSite.requests().size(), askedDirectly);
}

// A server that ends is found lost within the bound of the user's check timing, however recent
// the user's traffic: idle, right after a fetch, and while a download streams through it.
TEST_F(CoreHostTest, AServerThatEndsIsLostWithinTheBoundWhateverTheTrafficJustBefore) {
    connectThroughVmess();
    const QString streamPath = QStringLiteral("/stream");
    m_web.setReply(streamPath, FakeHttpServer::Reply::trickle(200, 50ms));
    const auto bound = m_trafficTiming.detectionBound();
    // The step of the poll below, and the call it makes.
    const auto pollAllowance = 1s;
    enum class Before { idle, fetch, download };
    const struct {
        const char* name;
        Before before;
    } cases[] = {{"idle", Before::idle},
                 {"right after a fetch", Before::fetch},
                 {"while a download streams", Before::download}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkAccessManager browser;
        browser.setProxy(socks(m_socks));
        std::unique_ptr<QNetworkReply> download;
        if (c.before == Before::fetch) {
            ASSERT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
        } else if (c.before == Before::download) {
            download.reset(browser.get(QNetworkRequest(QUrl(m_web.url(streamPath)))));
            ASSERT_TRUE(runUntil([&] { return download->bytesAvailable() > 0; }, 20s));
        }
        m_vmess.stop();
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        ASSERT_TRUE(pollUntil([&] { return connected() == "lost"; }, 4 * bound, 100ms))
            << coreLog().toStdString();
        const auto took = std::chrono::milliseconds(sinceEnd.elapsed());
        std::cout << "lost " << took.count() << " ms after the server's end, " << c.name << '\n';
        EXPECT_LE(took, bound + pollAllowance);
        download.reset();
        ASSERT_TRUE(m_vmess.start());
        ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
    }
}

// A server that carried the user's traffic and then stops carrying while the user keeps fetching
// is lost, and the user's fetches fail meanwhile: its upstream link loses every packet or resets
// every connection (the server itself still takes connections and greets), it no longer takes the
// user's id (restarted with another), or it ends. Its handshake passing does not keep it connected;
// what is said names what can be told from here, the check site answering directly.
TEST_F(CoreHostTest, AServerThatStopsCarryingIsLostWhileTheUserFetches) {
    const Socks5Server upstream;
    UpstreamLink link(upstream.port());
    ProxyFixtures::VmessServer server(m_ports);
    server.sendOutThrough(link.port());
    chooseInboundPorts();
    const QUrl page(m_web.url(pagePath));
    const auto bound = m_trafficTiming.detectionBound();
    enum class Failure { drops, refuses, takesAnotherId, ends };
    const struct {
        const char* name;
        Failure failure;
        ServerProblem problem;
    } cases[] = {
        {"its upstream loses every packet", Failure::drops, ServerProblem::credentials},
        {"its upstream resets every connection", Failure::refuses, ServerProblem::credentials},
        {"it takes another user id", Failure::takesAnotherId, ServerProblem::credentials},
        {"it ends", Failure::ends, ServerProblem::silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.setState(UpstreamLink::State::passing);
        server.acceptUserId(ProxyFixtures::userId);
        ASSERT_TRUE(server.start());
        auto arguments = startArguments(clientConfiguration(server.port(), m_socks, m_http));
        arguments["autoSwitch"] = "0";
        m_variables.clear();
        ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
        ASSERT_TRUE(waitUntilConnected()) << coreLog().toStdString();
        for (int number = 0; number < 3; ++number) {
            ASSERT_EQ(fetch(page, socks(m_socks)), pageBody) << "fetch " << number;
        }

        switch (c.failure) {
            case Failure::drops:
                link.setState(UpstreamLink::State::dropping);
                break;
            case Failure::refuses:
                link.setState(UpstreamLink::State::refusing);
                break;
            case Failure::takesAnotherId:
                server.stop();
                server.acceptUserId("0f6d3b2a-51c4-4e8b-9d27-6a1c0e5f4b93");
                ASSERT_TRUE(server.start());
                break;
            case Failure::ends:
                server.stop();
                break;
        }
        const UserFetches user(socks(m_socks), page, 1s);
        // How soon, counted from the first fetch that fails, bench_core_host measures.
        ASSERT_TRUE(pollUntil([&] { return connected() == "lost"; }, 4 * bound, 100ms))
            << coreLog().toStdString();
        ASSERT_TRUE(runUntil([&] { return user.firstFailureSent().has_value(); }, 20s));
        EXPECT_EQ(problemsReported(), (std::vector<ServerProblemReport>{{"server-1", c.problem}}));
        EXPECT_NE(connected(), "connected");
        EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));
    }
}

// A server whose own side blocks the check site, which answers without it, stays connected while
// the user's fetches come back, whatever the pauses between them, for a minute of the user's
// timing, and for a minute of idling after: nothing is said and nothing switches.
TEST_F(CoreHostTest, AServerThatBlocksTheCheckSiteStaysConnectedThroughAMinuteOfFetchesAndOneIdle) {
    FakeHttpServer checkSite;
    checkSite.setDefaultReply(FakeHttpServer::Reply::text(204, {}));
    ProxyFixtures::VmessServer server(m_ports);
    server.blockPort(checkSite.port());
    ASSERT_TRUE(server.start());
    chooseInboundPorts();
    auto arguments = startArguments(clientConfiguration(server.port(), m_socks, m_http));
    arguments["checkSites"] =
        Json::array({checkSite.url(QStringLiteral("/generate_204")).toStdString()}).dump();
    const QUrl page(m_web.url(pagePath));
    ASSERT_NO_FATAL_FAILURE(startCarryingAtOnce(arguments, page));

    const auto readsConnected = [&](const std::string& when) {
        const std::string answer = connected();
        EXPECT_EQ(answer, "connected") << when;
        return answer == "connected";
    };
    // A minute of the user's fetches, with pauses shorter and longer than a check's period so that
    // checks fall between them, then a minute idle; counted in turns of at least 250 ms, so a busy
    // machine only makes the span longer.
    const std::chrono::milliseconds pauses[] = {250ms, 1250ms, 2500ms, 6s, 10s};
    const auto turn = 250ms;
    for (std::size_t number = 0; number < 3 * std::size(pauses); ++number) {
        EXPECT_EQ(fetch(page, socks(m_socks)), pageBody) << "fetch " << number;
        for (auto waited = 0ms; waited < pauses[number % std::size(pauses)]; waited += turn) {
            ASSERT_TRUE(readsConnected("after fetch " + std::to_string(number)));
            runFor(turn);
        }
    }
    for (int idle = 0; idle < 60s / turn; ++idle) {
        ASSERT_TRUE(readsConnected("idle, turn " + std::to_string(idle)));
        runFor(turn);
    }
    EXPECT_TRUE(problemsReported().empty());
    EXPECT_TRUE(switchesReported().empty());
    EXPECT_EQ(fetch(page, socks(m_socks)), pageBody);
    EXPECT_EQ(call("stopVpn"), QVariant(QStringLiteral("stopped")));
}

TEST_F(CoreHostTest, ProxyCredentialsOfTheSettingsGuardTheInbounds) {
    connectThroughVmess(
        R"({"mode":"proxy","authUsernamePassword":true,"username":"alice","password":"s3cret"})");
    const QUrl page(m_web.url(pagePath));
    EXPECT_FALSE(fetch(page, socks(m_socks)).has_value());
    EXPECT_EQ(fetch(page, socks(m_socks, QStringLiteral("alice"), QStringLiteral("s3cret"))),
              pageBody);
    EXPECT_EQ(fetch(page, http(m_http, QStringLiteral("alice"), QStringLiteral("s3cret"))),
              pageBody);
    EXPECT_FALSE(coreLog().contains(QStringLiteral("s3cret")));
}

TEST_F(CoreHostTest, ASecondStartReplacesTheRunningCore) {
    connectThroughVmess();
    // The same inbound ports: the new core can bind them only when the old one is gone.
    EXPECT_EQ(
        call("startVpn", startArguments(clientConfiguration(m_vmess.port(), m_socks, m_http))),
        QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
}

Json withOutbound(Json configuration, const Json& changes) {
    configuration["outbounds"][0].update(changes);
    return configuration;
}

Json shadowsocks(const Json& base, const std::string& method) {
    const Json server = {
        {"address", "127.0.0.1"}, {"port", 1}, {"method", method}, {"password", "pw"}};
    const Json settings = {{"servers", Json::array({server})}};
    return withOutbound(base, {{"protocol", "shadowsocks"}, {"settings", settings}});
}

Json withUser(const Json& base, const std::string& protocol, const Json& user) {
    const Json server = {{"address", "127.0.0.1"}, {"port", 1}, {"users", Json::array({user})}};
    const Json settings = {{"vnext", Json::array({server})}};
    return withOutbound(base, {{"protocol", protocol}, {"settings", settings}});
}

TEST_F(CoreHostTest, RefusesWhatTheCoreCannotDoByNameAndStartsNothing) {
    const Json base = clientConfiguration(1, m_ports.take().value(), m_ports.take().value());
    const std::string secretId = "my-secret-password";
    const std::pair<Json, std::string> cases[] = {
        {withOutbound(base, {{"streamSettings", {{"network", "tcp"}, {"security", "reality"}}}}),
         "REALITY"},
        {withOutbound(base, {{"streamSettings", {{"network", "grpc"}}}}), "gRPC"},
        {withOutbound(base, {{"streamSettings", {{"network", "xhttp"}}}}), "xhttp"},
        {withOutbound(base, {{"streamSettings", {{"network", "httpupgrade"}}}}), "HTTPUpgrade"},
        {withOutbound(base, {{"protocol", "wireguard"}}), "WireGuard"},
        {withOutbound(base, {{"protocol", "ssh"}}), "SSH"},
        {shadowsocks(base, "2022-blake3-aes-128-gcm"), "Shadowsocks 2022"},
        {shadowsocks(base, "xchacha20-ietf-poly1305"), "xchacha20-ietf-poly1305"},
        {shadowsocks(base, "rc4-md5"), "rc4-md5"},
        {shadowsocks(base, "aes-256-cfb"), "aes-256-cfb"},
        {shadowsocks(base, "chacha20-ietf"), "chacha20-ietf"},
        {withUser(base, "vless", {{"id", ProxyFixtures::userId}, {"encryption", "zero"}}),
         "VLESS encryption"},
        {withUser(base, "vless", {{"id", ProxyFixtures::userId}}), "VLESS encryption"},
        {withUser(base, "vless", {{"id", secretId}, {"encryption", "none"}}), "VLESS ids"},
        {withUser(base, "vmess", {{"id", secretId}, {"alterId", 0}}), "VMess ids"},
    };
    for (const auto& [configuration, feature] : cases) {
        try {
            call("startVpn", startArguments(configuration));
            ADD_FAILURE() << feature << " was not refused";
        } catch (const ChannelError& error) {
            EXPECT_NE(std::string(error.what()).find(feature), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find(secretId), std::string::npos) << feature;
        }
        EXPECT_EQ(connected(), "disconnected") << feature;
        EXPECT_EQ(call("measureOutboundDelayAndResponseSize",
                       measureArguments(configuration, feature, m_web.url(pagePath).toStdString())),
                  QVariant(false))
            << feature;
    }
    EXPECT_FALSE(coreLog().contains(QStringLiteral("core started")));
    EXPECT_FALSE(coreLog().contains(QString::fromStdString(secretId)));
    // What the core runs is not refused.
    const Json runnable[] = {
        shadowsocks(base, "aes-128-gcm"),
        shadowsocks(base, "AES-256-GCM"),
        shadowsocks(base, "chacha20-ietf-poly1305"),
        shadowsocks(base, "none"),
        withUser(base, "vless",
                 {{"id", "B831381D-6324-4D53-AD4F-8CDA48B30811"}, {"encryption", "none"}}),
        withUser(base, "vmess", {{"id", "b831381d63244d53ad4f8cda48b30811"}, {"alterId", 0}}),
    };
    for (const auto& configuration : runnable) {
        EXPECT_EQ(CoreFeatures::refusal(configuration), std::nullopt) << configuration.dump();
        EXPECT_EQ(ProxyFixtures::coreVerdict(configuration), "Configuration OK.");
    }
}

TEST_F(CoreHostTest, VpnModeAndUnreadableInputAreRefused) {
    const Json configuration =
        clientConfiguration(1, m_ports.take().value(), m_ports.take().value());
    const VpnChannel::Arguments cases[] = {
        startArguments(configuration, R"({"mode":"vpn"})"),
        startArguments(configuration, "not json"),
        {{"config", "{\"outbounds\":[]}"}, {"setting", R"({"mode":"proxy"})"}},
        {{"config", "[]"}, {"setting", R"({"mode":"proxy"})"}},
    };
    for (const auto& arguments : cases) {
        EXPECT_THROW(call("startVpn", arguments), ChannelError) << arguments.at("setting");
        EXPECT_EQ(connected(), "disconnected");
    }
    EXPECT_EQ(call("isAdmin"), QVariant(false));
    EXPECT_THROW(call("noSuchMethod"), ChannelError);
}

TEST_F(CoreHostTest, AMeasurementThroughAWorkingServerTimesTheFetch) {
    ASSERT_TRUE(m_vmess.start());
    const Json configuration = clientConfiguration(m_vmess.port(), 10810, 10811);
    EXPECT_EQ(call("measureOutboundDelayAndResponseSize",
                   measureArguments(configuration, "m-1", m_web.url(pagePath).toStdString())),
              QVariant(true));
    ASSERT_TRUE(runUntil([&] { return !m_responses.empty(); }, 60s));
    const auto result = MeasurementResult::fromEncodedString(m_responses[0].result);
    EXPECT_EQ(m_responses[0].id, "m-1");
    EXPECT_GE(result.delay, 1);
    EXPECT_EQ(result.size, pageBody.size());

    // No address: the default one.
    EXPECT_EQ(
        call("measureOutboundDelayAndResponseSize", measureArguments(configuration, "m-2", "")),
        QVariant(true));
    ASSERT_TRUE(runUntil([&] { return responsesOf("m-2").size() == 1; }, 60s));
    EXPECT_EQ(static_cast<int>(m_web.requestCount()), 2);
    // Neither answers twice: by the answer of a third, a second answer of theirs has come.
    EXPECT_EQ(call("measureOutboundDelayAndResponseSize",
                   measureArguments(configuration, "m-3", m_web.url(pagePath).toStdString())),
              QVariant(true));
    ASSERT_TRUE(runUntil([&] { return !responsesOf("m-3").empty(); }, 60s));
    EXPECT_EQ(m_responses.size(), 3u);
}

// The answer comes once the connection is refused, long before its time-out; a measurement that
// waited the time-out out instead would still be within the wait, which is ten times as long.
TEST_F(CoreHostTest, AMeasurementThroughADeadServerFailsWithinItsTimeOut) {
    const int deadPort = m_ports.take().value();
    const Json dead = clientConfiguration(deadPort, 10810, 10811);
    // A "global direct" routing must not make the dead server pass.
    Json direct = dead;
    direct["routing"]["rules"] =
        Json::array({{{"type", "field"}, {"port", "0-65535"}, {"outboundTag", "direct"}}});
    int id = 0;
    for (const auto& configuration : {dead, direct}) {
        const auto name = "dead-" + std::to_string(++id);
        ASSERT_EQ(
            call("measureOutboundDelayAndResponseSize",
                 measureArguments(configuration, name, m_web.url(pagePath).toStdString(), "2")),
            QVariant(true));
        ASSERT_TRUE(runUntil([&] { return responsesOf(name).size() == 1; }, 20s));
        EXPECT_EQ(MeasurementResult::fromEncodedString(responsesOf(name)[0].result).delay, -1)
            << name;
    }
    EXPECT_EQ(static_cast<int>(m_web.requestCount()), 0);
}

TEST_F(CoreHostTest, TwentyConcurrentMeasurementsAllAnswer) {
    ASSERT_TRUE(m_vmess.start());
    const Json configuration = clientConfiguration(m_vmess.port(), 10810, 10811);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(call("measureOutboundDelayAndResponseSize",
                       measureArguments(configuration, "m-" + std::to_string(i),
                                        m_web.url(pagePath).toStdString(), "10")),
                  QVariant(true));
    }
    ASSERT_TRUE(runUntil([&] { return m_responses.size() >= 20; }, 100s)) << m_responses.size();
    for (int i = 0; i < 20; ++i) {
        const auto answers = responsesOf("m-" + std::to_string(i));
        ASSERT_EQ(answers.size(), 1u) << i;
        EXPECT_GE(MeasurementResult::fromEncodedString(answers[0].result).delay, 1) << i;
    }
}

TEST_F(CoreHostTest, MeasurementsWithUnusableArgumentsDoNotStart) {
    const Json configuration = clientConfiguration(1, 10810, 10811);
    Json reality = configuration;
    reality["outbounds"][0]["streamSettings"]["security"] = "reality";
    const VpnChannel::Arguments cases[] = {
        measureArguments(configuration, "a", "ftp://127.0.0.1/file"),
        measureArguments(configuration, "b", "not a url"),
        measureArguments(configuration, "c", m_web.url(pagePath).toStdString(), "0"),
        measureArguments(configuration, "d", m_web.url(pagePath).toStdString(), "1.5"),
        measureArguments(configuration, "e", m_web.url(pagePath).toStdString(), ""),
        measureArguments(reality, "f", m_web.url(pagePath).toStdString()),
        {{"config", "{"}, {"url", ""}, {"timeout", "3"}, {"id", "g"}},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(call("measureOutboundDelayAndResponseSize", arguments), QVariant(false))
            << arguments.at("id");
    }
    // None of them answers later: by the answer of a usable one after them, one would have.
    ASSERT_EQ(call("measureOutboundDelayAndResponseSize",
                   measureArguments(configuration, "usable", m_web.url(pagePath).toStdString())),
              QVariant(true));
    ASSERT_TRUE(runUntil([&] { return !m_responses.empty(); }, 60s));
    EXPECT_EQ(m_responses.size(), 1u);
    EXPECT_EQ(m_responses[0].id, "usable");
}

TEST_F(CoreHostTest, ResetEndsRunningMeasurements) {
    ASSERT_TRUE(m_vmess.start());
    FakeHttpServer silent;
    silent.setDefaultReply(FakeHttpServer::Reply::stalled());
    ASSERT_EQ(call("measureOutboundDelayAndResponseSize",
                   measureArguments(clientConfiguration(m_vmess.port(), 10810, 10811), "slow",
                                    silent.url(pagePath).toStdString(), "60")),
              QVariant(true));
    // Under way: the request has reached the server, which never answers.
    ASSERT_TRUE(runUntil([&] { return silent.requestCount() > 0; }, 60s));
    call("resetNetworkSettings");
    // Ended by the reset, not by its time-out of a minute.
    ASSERT_TRUE(runUntil([&] { return responsesOf("slow").size() == 1; }, 30s));
    EXPECT_EQ(MeasurementResult::fromEncodedString(m_responses[0].result).delay, -1);
}

TEST_F(CoreHostTest, AcknowledgesAReplacementConfiguration) {
    connectThroughVmess();
    m_client->sendMessage(Variable{VariableName::configForSpeedTestAction,
                                   clientConfiguration(m_vmess.port(), m_socks, m_http).dump(),
                                   std::nullopt}
                              .toJson());
    ASSERT_TRUE(runUntil([&] { return !m_variables.empty(); }, 5s));
    EXPECT_EQ(m_variables[0].name, VariableName::configForSpeedTestAction);
    EXPECT_EQ(connected(), "connected");
}

TEST_F(CoreHostTest, InitializeCoreBindsThePortItself) {
    EXPECT_TRUE(QFile::exists(QDir(m_directory.path()).filePath(QStringLiteral("core.log"))));
    EXPECT_THROW(call("initializeCore", {{"port", "1"}, {"directory", "/tmp"}}), ChannelError);

    CoreHost second(CoreHostOptions{.token = m_access.token});
    try {
        runTask(second.invoke("initializeCore", {{"port", std::to_string(m_socketPort)},
                                                 {"directory", m_directory.path().toStdString()},
                                                 {"environment", "production"}}));
        FAIL() << "a taken port was accepted";
    } catch (const PortBindError& error) {
        EXPECT_NE(std::string(error.what()).find(std::to_string(m_socketPort)), std::string::npos);
    }
    EXPECT_EQ(second.socketPort(), std::nullopt);
}

TEST_F(CoreHostTest, DeveloperCallsAnswerWithTheCoresRefusal) {
    Json ssh = clientConfiguration(1, 10810, 10811);
    ssh["outbounds"][0] = {{"tag", "proxy"}, {"protocol", "ssh"}};
    const auto answer = call(
        "startV2rayVpn", {{"config", ssh.dump()}, {"serverIp", "10815"}, {"socksPort", "10816"}});
    EXPECT_NE(answer.toString().indexOf(QStringLiteral("SSH outbounds")), -1)
        << answer.toString().toStdString();
    EXPECT_EQ(call("stopV2rayVpn"), QVariant(QStringLiteral("stopped")));
}

// The log goes to the log directory when one is given, made when missing, and takes over the log
// an earlier version kept in the core's directory; it is appended to from then on.
TEST(CoreHostLogTest, TheCoreLogMovesOnceToItsOwnFolderAndIsAppendedTo) {
    QTemporaryDir parent;
    const QString directory = parent.filePath(QStringLiteral("data/skarnelio"));
    const QString logDirectory = parent.filePath(QStringLiteral("state/skarnelio"));
    ASSERT_TRUE(QDir().mkpath(directory));
    for (const auto& [name, line] : {std::pair{"._core.log", "an earlier line\n"},
                                     std::pair{"._core.log.1", "an older line\n"}}) {
        QFile log(QDir(directory).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(line);
    }
    LoopbackPorts ports;
    const auto initialize = [&] {
        const int port = ports.take().value();
        ports.release(port);
        CoreHost host(CoreHostOptions{.token = "t"});
        runTask(host.invoke("initializeCore", {{"port", std::to_string(port)},
                                               {"directory", directory.toStdString()},
                                               {"logDirectory", logDirectory.toStdString()},
                                               {"environment", "production"}}));
        return port;
    };
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString logPath = QDir(logDirectory).filePath(QStringLiteral("core.log"));

    const int first = initialize();
    QByteArray text = contents(logPath);
    EXPECT_TRUE(text.startsWith("an earlier line\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("core host listening on port " + QByteArray::number(first)));
    EXPECT_EQ(contents(logPath + QStringLiteral(".1")), "an older line\n");
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An earlier version run again writes its own log once more; the moved one is not replaced.
    {
        QFile log(QDir(directory).filePath(QStringLiteral("._core.log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("a later line of the earlier version\n");
    }
    const int second = initialize();
    text = contents(logPath);
    EXPECT_TRUE(text.startsWith("an earlier line\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("core host listening on port " + QByteArray::number(second)));
    EXPECT_FALSE(text.contains("a later line"));
    EXPECT_TRUE(QFile::exists(QDir(directory).filePath(QStringLiteral("._core.log"))));
}

TEST(CoreHostLogTest, WithoutALogDirectoryTheLogIsInTheCoresOwnMadeWhenMissing) {
    QTemporaryDir parent;
    LoopbackPorts ports;
    CoreHost host(CoreHostOptions{.token = "t"});
    const auto fresh = parent.filePath(QStringLiteral("new/folder")).toStdString();
    runTask(host.invoke("initializeCore",
                        {{"port", std::to_string(ports.take().value())}, {"directory", fresh}}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fresh + "/core.log")));
}

TEST(CoreHostAdminTest, TheAnswerCanBeForcedForTests) {
    CoreHost host(CoreHostOptions{.token = "t", .forcedAdmin = true});
    EXPECT_EQ(runTask(host.invoke("isAdmin", {})), QVariant(true));
}

// The processes this test process has started (the cores among them), from /proc.
std::set<qint64> childProcesses() {
    std::set<qint64> children;
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid …": the name may hold spaces, so read after its last ")".
        const QByteArray text = stat.readAll();
        const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self) {
            children.insert(pid);
        }
    }
    return children;
}

// One core carries the measurements of every server it was started for, each through its own
// inbound, and no measurement of them starts a process; what it cannot run is left out. Stopped,
// it ends, and a later measurement starts a core of its own again.
TEST_F(CoreHostTest, AMeasurementCoreCarriesTheMeasurementsOfItsServersInOneProcess) {
    ASSERT_TRUE(m_vmess.start());
    const Json live = clientConfiguration(m_vmess.port(), 10810, 10811);
    const Json dead = clientConfiguration(m_ports.take().value(), 10810, 10811);
    Json reality = live;
    reality["outbounds"][0]["streamSettings"]["security"] = "reality";
    const std::vector<std::string> unusable = {"[]", "not json", Json::array({reality}).dump()};
    for (const auto& configs : unusable) {
        EXPECT_EQ(call("startMeasurementCore", {{"id", "none"}, {"configs", configs}}),
                  QVariant(false))
            << configs;
    }
    const auto before = childProcesses();
    ASSERT_EQ(call("startMeasurementCore",
                   {{"id", "search"}, {"configs", Json::array({live, dead, reality}).dump()}}),
              QVariant(true));
    const auto withCore = childProcesses();
    EXPECT_EQ(withCore.size(), before.size() + 1);

    const std::string url = m_web.url(pagePath).toStdString();
    for (const auto& [id, configuration] : {std::pair{"live", live}, std::pair{"dead", dead}}) {
        ASSERT_EQ(call("measureOutboundDelayAndResponseSize",
                       measureArguments(configuration, id, url, "2")),
                  QVariant(true));
    }
    EXPECT_EQ(childProcesses(), withCore);
    ASSERT_TRUE(runUntil([&] { return m_responses.size() == 2; }, 4s));
    const auto delayOf = [&](const std::string& id) {
        return MeasurementResult::fromEncodedString(responsesOf(id).at(0).result).delay;
    };
    EXPECT_GE(delayOf("live"), 1);
    EXPECT_EQ(delayOf("dead"), -1);
    EXPECT_EQ(childProcesses(), withCore);

    EXPECT_EQ(call("stopMeasurementCore", {{"id", "search"}}), QVariant());
    EXPECT_TRUE(runUntil([&] { return childProcesses() == before; }, 3s));
    ASSERT_EQ(
        call("measureOutboundDelayAndResponseSize", measureArguments(live, "alone", url, "5")),
        QVariant(true));
    EXPECT_EQ(childProcesses().size(), before.size() + 1);
    ASSERT_TRUE(runUntil([&] { return responsesOf("alone").size() == 1; }, 6s));
    EXPECT_GE(delayOf("alone"), 1);
}

// The host on a clock the test moves, so that a span of connected time passes without being
// waited out; the core, the server and the check site still answer in real time.
class CoreHostOnTestClockTest : public CoreHostTest {
protected:
    CoreHostOnTestClockTest() { m_hostClock = &m_clock; }

    // Moves the clock a step at a time, letting the answers of each step in, until `condition`
    // holds; gives whether it did within `steps` steps.
    bool advanceUntil(const std::function<bool()>& condition, int steps = 100,
                      std::chrono::milliseconds step = 100ms) {
        for (int i = 0; i < steps && !condition(); ++i) {
            m_clock.advance(step);
            runUntil(condition, 50ms);
        }
        return condition();
    }

    TestClock m_clock;
};

TEST_F(CoreHostOnTestClockTest, AnIdleConnectedMinuteAddsAFewLinesAndStartsNoProcess) {
    ASSERT_TRUE(m_vmess.start());
    chooseInboundPorts();
    // The level a connection runs at, at which the core logs every connection it accepts.
    Json configuration = clientConfiguration(m_vmess.port(), m_socks, m_http);
    configuration["log"]["loglevel"] = "info";
    ASSERT_EQ(call("startVpn", startArguments(configuration)),
              QVariant(QStringLiteral("starting")));
    // Connecting waits on the clock too: for the inbound, then for the check site's answer.
    ASSERT_TRUE(advanceUntil([&] { return connected() == "connected"; }));
    ASSERT_TRUE(advanceUntil([&] { return m_statistics.size() >= 2; }, 10, 1s));

    const auto children = childProcesses();
    const auto linesBefore = coreLog().count(QLatin1Char('\n'));
    const auto statisticsBefore = m_statistics.size();
    for (int second = 0; second < 60; ++second) {
        const auto reported = m_statistics.size();
        m_clock.advance(1s);
        // Watched until the second's statistics arrive, often enough to see a short-lived
        // helper process of their query.
        bool sameProcesses = true;
        runUntil(
            [&] {
                sameProcesses = sameProcesses && childProcesses() == children;
                return m_statistics.size() > reported;
            },
            2s);
        ASSERT_TRUE(sameProcesses) << "in second " << second;
    }
    EXPECT_GE(m_statistics.size() - statisticsBefore, 50u);
    EXPECT_LE(coreLog().count(QLatin1Char('\n')) - linesBefore, 5) << coreLog().toStdString();
}

// While checks pass, a check asks the one site that answered, through the server, and nothing
// else: an idle minute on the user's timing opens about one connection to the server a check (no
// handshake of the check's own beside it) and asks the other site no more.
TEST_F(CoreHostOnTestClockTest, AnIdleConnectedMinuteOpensAboutOneConnectionToTheServerACheck) {
    ASSERT_TRUE(m_vmess.start());
    CountingRelay relay(m_vmess.port());
    chooseInboundPorts();
    const QString other = QStringLiteral("/other");
    auto arguments = startArguments(clientConfiguration(relay.port(), m_socks, m_http));
    arguments["checkSites"] =
        Json::array({m_web.url(checkPath).toStdString(), m_web.url(other).toStdString()}).dump();
    ASSERT_EQ(call("startVpn", arguments), QVariant(QStringLiteral("starting")));
    // The check that found the connection up asked both sites; its pause began then.
    ASSERT_TRUE(advanceUntil([&] { return connected() == "connected"; }));

    const int connectionsBefore = relay.connections();
    const auto checksBefore = m_web.requestsTo(checkPath).size();
    const auto otherBefore = m_web.requestsTo(other).size();
    // A second at a time, each with time for a check's answer; a check that takes longer on a busy
    // machine only starts its pause a second later.
    for (int second = 0; second < 60; ++second) {
        m_clock.advance(1s);
        runFor(100ms);
    }
    runFor(500ms);
    const auto checks = m_web.requestsTo(checkPath).size() - checksBefore;
    EXPECT_GE(checks, 1u);
    EXPECT_LE(checks, std::size_t(60s / TrafficWatch::Timing{}.checkPeriod));
    EXPECT_EQ(m_web.requestsTo(other).size(), otherBefore);
    EXPECT_EQ(std::size_t(relay.connections() - connectionsBefore), checks);
    EXPECT_EQ(connected(), "connected");
}

TEST(CoreHostLogTest, TheRealCoresLogRotatesAtItsCapAndIsTheUsersAlone) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    FakeHttpServer web;
    web.setDefaultReply(FakeHttpServer::Reply::text(200, pageBody));
    ProxyFixtures::VmessServer vmess(ports);
    ASSERT_TRUE(vmess.start());
    constexpr qint64 cap = 4096;
    CoreHost host(CoreHostOptions{
        .token = "t", .coreProgram = ProxyFixtures::programs().core, .logCap = cap});
    const int socketPort = ports.take().value();
    const int socksPort = ports.take().value();
    const int httpPort = ports.take().value();
    for (int port : {socketPort, socksPort, httpPort}) {
        ports.release(port);
    }
    runTask(host.invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                           {"directory", directory.path().toStdString()}}));
    Json configuration = clientConfiguration(vmess.port(), socksPort, httpPort);
    configuration["log"]["loglevel"] = "debug";
    runTask(host.invoke("startVpn", {{"config", configuration.dump()},
                                     {"setting", R"({"mode":"proxy"})"},
                                     {"vpnId", "server-1"},
                                     {"tagBound", "proxy"}}));
    const QString log = directory.filePath(QStringLiteral("core.log"));
    const QString old = log + QStringLiteral(".1");
    // Every fetch makes the core write some lines.
    for (int i = 0; i < 100 && !QFile::exists(old); ++i) {
        fetch(QUrl(web.url(pagePath)), socks(socksPort));
    }
    ASSERT_TRUE(QFile::exists(old));
    for (const QString& path : {log, old}) {
        const QFileInfo file(path);
        EXPECT_LE(file.size(), cap) << path.toStdString();
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions()) << path.toStdString();
    }
    EXPECT_GT(QFileInfo(old).size(), cap / 2);
}

// A datagram in SOCKS5's UDP form, addressed to the IPv4 loopback at the port.
QByteArray socksDatagram(quint16 port, const QByteArray& payload) {
    QByteArray datagram("\0\0\0\1\x7f\0\0\1", 8);
    datagram.append(char(port >> 8)).append(char(port & 0xff)).append(payload);
    return datagram;
}

TEST_F(CoreHostTest, LanSharingWithCredentialsRelaysNoUdp) {
    ASSERT_TRUE(m_vmess.start());
    QUdpSocket echo;
    ASSERT_TRUE(echo.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&echo, &QUdpSocket::readyRead, &echo, [&echo] {
        while (echo.hasPendingDatagrams()) {
            const auto datagram = echo.receiveDatagram();
            echo.writeDatagram(datagram.makeReply(datagram.data()));
        }
    });
    const std::pair<const char*, bool> cases[] = {
        {R"({"mode":"proxy"})", true},
        {R"({"mode":"proxy","authUsernamePassword":true,"username":"alice","password":"s3cret"})",
         false},
    };
    for (const auto& [setting, relayed] : cases) {
        SCOPED_TRACE(setting);
        const int socksPort = m_ports.take().value();
        const int httpPort = m_ports.take().value();
        Json configuration = clientConfiguration(m_vmess.port(), socksPort, httpPort);
        configuration["inbounds"][0]["listen"] = "0.0.0.0";
        ASSERT_EQ(call("startVpn", startArguments(configuration, setting)),
                  QVariant(QStringLiteral("starting")));
        ASSERT_TRUE(waitUntilConnected());

        // No association first: the datagram alone, as anybody on the network could send it.
        QUdpSocket client;
        ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
        bool answered = false;
        for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
            client.writeDatagram(socksDatagram(echo.localPort(), "ping"), QHostAddress::LocalHost,
                                 quint16(socksPort));
            answered = runUntil([&] { return client.hasPendingDatagrams(); }, 300ms);
        }
        EXPECT_EQ(answered, relayed);
        call("stopVpn");
    }
}

TEST_F(CoreHostTest, AStartFailsNamingAnInboundPortThatAnotherProgramHolds) {
    const int socksPort = m_ports.take().value();
    const int httpPort = m_ports.take().value();
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(socksPort)));
    try {
        call("startVpn", startArguments(clientConfiguration(1, socksPort, httpPort)));
        FAIL() << "the start was not refused";
    } catch (const ChannelError& error) {
        EXPECT_NE(std::string(error.what()).find(std::to_string(socksPort)), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(connected(), "disconnected");
    EXPECT_FALSE(coreLog().contains(QStringLiteral("core started")));
}

TEST_F(CoreHostTest, RulesNamingAMissingDataFileAreLeftOutWithAWarning) {
    ASSERT_TRUE(m_vmess.start());
    chooseInboundPorts();
    Json configuration = clientConfiguration(m_vmess.port(), m_socks, m_http);
    configuration["routing"]["rules"] = Json::array({
        {{"type", "field"}, {"outboundTag", "block"}, {"domain", {"ext:missing.dat:ads"}}},
        {{"type", "field"},
         {"outboundTag", "direct"},
         {"domain", {"ext:missing.dat:cn", "domain:example.org"}}},
    });
    const LogCapture capture;
    EXPECT_EQ(call("startVpn", startArguments(configuration)),
              QVariant(QStringLiteral("starting")));
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(fetch(QUrl(m_web.url(pagePath)), socks(m_socks)), pageBody);
    EXPECT_EQ(capture.matching(LogLevel::Warning, "data file").size(), 1u) << capture.dump();
}

TEST(CoreHostAddressTest, TheClientReachesTheHostOnIpv4WhateverListensOnIpv6) {
    LoopbackPorts ports;
    const int port = ports.take().value();
    ports.release(port);
    QTcpServer impostor;
    if (!impostor.listen(QHostAddress::LocalHostIPv6, quint16(port))) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const auto access = CoreAccess::generate();
    CoreHost host(CoreHostOptions{.token = access.token});
    QTemporaryDir directory;
    runTask(host.invoke("initializeCore", {{"port", std::to_string(port)},
                                           {"directory", directory.path().toStdString()}}));
    EXPECT_EQ(QUrl(QString::fromStdString(access.clientAddress(port))).host(),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(QUrl(QString::fromStdString(CoreAccess::probeAddress(port))).host(),
              QStringLiteral("127.0.0.1"));
    WebSocketClient client(access.clientAddress(port), Clock::system());
    client.open();
    EXPECT_TRUE(runUntil(
        [&] { return client.connectionState() == WebSocketClient::ConnectionState::connected; }));
    EXPECT_FALSE(impostor.hasPendingConnections());
}

TEST(CoreHostClockTest, RatesAreTheTrafficOverTheClocksElapsedTime) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    FakeHttpServer web;
    web.setDefaultReply(FakeHttpServer::Reply::text(200, pageBody));
    ProxyFixtures::VmessServer vmess(ports);
    ASSERT_TRUE(vmess.start());
    TestClock clock;
    const auto access = CoreAccess::generate();
    CoreHost host(CoreHostOptions{
        .token = access.token, .coreProgram = ProxyFixtures::programs().core, .clock = &clock});
    const int socketPort = ports.take().value();
    const int socksPort = ports.take().value();
    const int httpPort = ports.take().value();
    for (int port : {socketPort, socksPort, httpPort}) {
        ports.release(port);
    }
    runTask(host.invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                           {"directory", directory.path().toStdString()}}));
    WebSocketClient client(access.clientAddress(socketPort), Clock::system());
    std::vector<Statistic> statistics;
    const auto subscription = client.listenToStatistic([&](const Statistic& statistic) {
        if (!statistic.id.empty()) {
            statistics.push_back(statistic);
        }
    });
    client.open();
    ASSERT_TRUE(runUntil(
        [&] { return client.connectionState() == WebSocketClient::ConnectionState::connected; }));
    runTask(host.invoke("startVpn",
                        {{"config", clientConfiguration(vmess.port(), socksPort, httpPort).dump()},
                         {"setting", R"({"mode":"proxy"})"},
                         {"vpnId", "server-1"},
                         {"tagBound", "proxy"}}));
    ASSERT_TRUE(pollUntil(
        [&] {
            return runTask(host.invoke("connectedVpn", {})) ==
                   QVariant(QStringLiteral("connected"));
        },
        60s));
    // The first report, as soon as the statistics service answers.
    ASSERT_TRUE(pollUntil(
        [&] {
            clock.advance(1s);
            return runUntil([&] { return !statistics.empty(); }, 200ms);
        },
        60s, 0ms));
    const Statistic before = statistics.back();

    ASSERT_EQ(fetch(QUrl(web.url(pagePath)), socks(socksPort)), pageBody);
    clock.advance(10s);
    ASSERT_TRUE(runUntil([&] { return statistics.size() > 1; }, 60s));
    const Statistic after = statistics.back();
    const auto received = after.totalDownLink.value_or(0) - before.totalDownLink.value_or(0);
    EXPECT_GE(received, pageBody.size());
    EXPECT_EQ(after.currentDownLink, received / 10);
}

}  // namespace
