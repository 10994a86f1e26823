/*
 * Each test starts a proxy server on a free loopback port and passes a form state pointing at it
 * to expectSavedServerMeasured. That helper saves the form, reads the stored row back, turns it
 * into a core configuration and asks the core host to fetch a page from the fixture's own HTTP
 * server through it. The call's return value is just an acknowledgement; the delay and size arrive
 * later over a web socket, whose listener collects them in m_responses. SetUp therefore runs in a
 * fixed order: geo files, host, initializeCore, then a connected socket.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/settings/settings_state.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/server_forms/server_form_test_bed.h"
#include "geo_data_folder.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"
#include "shared_channel/core_access.h"
#include "shared_channel/measurement_result.h"
#include "shared_channel/web_socket_client.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/test_certificate.h"
#include "support/proxy_core/v2ray_core.h"

// A server of each protocol the core runs, entered in the form and saved as a user would, is
// measured by the core host through a server of that protocol on 127.0.0.1: the saved row must
// be a configuration that carries traffic. Every process stops with its guard, also on failure.

namespace {

using namespace std::chrono_literals;

// The server's client list and the form both take this id, so the two ends agree on the user.
const std::string uuid = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";
// The certificate is made for this name and the form sends it as sni; the form's address stays
// 127.0.0.1.
const std::string hostName = "proxy.test";
// The reported size is compared with this length, so a measurement passes with exactly 2000 bytes.
const QByteArray page(2000, 'p');

std::string text(std::uint16_t port) {
    return std::to_string(port);
}

// A second core on 127.0.0.1 that serves one inbound and sends everything out directly.
std::unique_ptr<ChildProcess> startServer(std::uint16_t port, const std::string& protocol,
                                          Json settings, Json streamSettings = nullptr) {
    Json inbound{{"listen", "127.0.0.1"},
                 {"port", port},
                 {"protocol", protocol},
                 {"settings", std::move(settings)}};
    // Without stream settings the key is left out altogether, not written as null, and the core
    // falls back to its default transport.
    if (!streamSettings.is_null()) {
        inbound["streamSettings"] = std::move(streamSettings);
    }
    const Json configuration{{"log", {{"loglevel", "warning"}}},
                             {"inbounds", Json::array({std::move(inbound)})},
                             {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
    auto server = V2RayCore::start(configuration.dump());
    // This is EXPECT because a fatal assertion cannot be used in a function that returns a value.
    // A server that never listens is reported with its own output, and the test goes on to fail at
    // the measurement.
    EXPECT_TRUE(waitUntilListening(port)) << server->output().toStdString();
    return server;
}

class SavedServerMeasurementTest : public ::testing::Test, public ServerFormTestBed {
protected:
    void SetUp() override {
        m_web.setDefaultReply(FakeHttpServer::Reply::text(200, page));
        // The core gets this directory in initializeCore below, so both files have to be in place
        // before that call.
        for (const char* name : {"geoip.dat", "geosite.dat"}) {
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(SKARNELIO_GEO_DATA_DIR "/") + QLatin1String(name),
                            QDir(m_directory.path()).filePath(QLatin1String(name))));
        }
        const CorePrograms programs = CorePrograms::locate();
        ASSERT_FALSE(programs.core.isEmpty());
        m_host = std::make_unique<CoreHost>(CoreHostOptions{
            .token = m_access.token,
            .coreProgram = programs.core,
            .defaultMeasurementUrl = m_web.url(QStringLiteral("/page")).toStdString(),
        });
        // The port is chosen here because both ends need it: the core is told to open its socket
        // there and the client connects to the same one.
        const std::uint16_t socketPort = freeLoopbackPort();
        call("initializeCore", {{"port", text(socketPort)},
                                {"directory", m_directory.path().toStdString()},
                                {"environment", "production"}});
        m_client =
            std::make_unique<WebSocketClient>(m_access.clientAddress(socketPort), Clock::system());
        // The listener is registered before open(), so no response can arrive unheard. Responses
        // of other types are dropped, which lets the tests treat a non-empty m_responses as a
        // finished measurement.
        m_listening = m_client->listenToResponseCommand([this](const ResponseCommand& response) {
            if (response.type == ResponseCommandType::measurement) {
                m_responses.push_back(response);
            }
        });
        m_client->open();
        // Results come back over this socket alone, so no test body may start before it is
        // connected.
        ASSERT_TRUE(runUntil([&] {
            return m_client->connectionState() == WebSocketClient::ConnectionState::connected;
        }));
    }

    // The client goes before the host it is connected to, and while m_responses, which its
    // listener fills, still exists.
    void TearDown() override {
        m_client.reset();
        m_host.reset();
    }

    QVariant call(const std::string& method, VpnChannel::Arguments arguments) {
        return runTask(m_host->invoke(method, std::move(arguments)), 15s);
    }

    // Saves the form through the notifier and measures the stored row's configuration.
    void expectSavedServerMeasured(VpnServerFormState form) {
        auto notifier = build();
        notifier->updateState(std::move(form));
        runTask(notifier->submit());
        const std::vector<Vpn> rows = servers();
        // Fatal, since rows[0] is read next; it also shows that one submit stores exactly one row.
        ASSERT_EQ(rows.size(), 1u);

        VpnConfig config = VpnConfig::fromJson(rows[0].config);
        // Fresh ports replace the default ones, so the configuration does not name a port that
        // another program on the machine may hold.
        const SettingsState settings =
            SettingsState().copyWith({.socksProxyPort = text(freeLoopbackPort()),
                                      .httpProxyPort = text(freeLoopbackPort())});
        config.prepare(settings, GeoCountryRules{});
        config.initializeConfig(V2Ray::LogLevel::warning);
        // A second try only when the first found no way through: on a loaded machine the
        // measurement core can miss its start; a configuration that is wrong fails both.
        MeasurementResult result{};
        for (int attempt = 1; attempt <= 2 && result.delay < 1; ++attempt) {
            const std::string id = "form-" + std::to_string(attempt);
            // Emptied before the request, so that the wait below cannot end on the previous
            // attempt's response.
            m_responses.clear();
            ASSERT_EQ(call("measureOutboundDelayAndResponseSize",
                           {{"config", config.configString()},
                            {"url", m_web.url(QStringLiteral("/page")).toStdString()},
                            {"timeout", "10"},
                            {"id", id}}),
                      QVariant(true));
            ASSERT_TRUE(runUntil([&] { return !m_responses.empty(); }, 15s));
            // The id differs per attempt, form-1 and then form-2, so a late answer to the first
            // try is not taken for the second.
            EXPECT_EQ(m_responses[0].id, id);
            result = MeasurementResult::fromEncodedString(m_responses[0].result);
        }
        EXPECT_GE(result.delay, 1) << rows[0].config;
        EXPECT_EQ(result.size, page.size());
        // The local page server must have seen a request itself, which ties the reported figures
        // to real traffic.
        EXPECT_GE(m_web.requestCount(), 1u);
    }

    QTemporaryDir m_directory;
    CoreAccess m_access = CoreAccess::generate();
    FakeHttpServer m_web;
    std::unique_ptr<CoreHost> m_host;
    std::unique_ptr<WebSocketClient> m_client;
    Subscription m_listening;
    std::vector<ResponseCommand> m_responses;
};

TEST_F(SavedServerMeasurementTest, VMess) {
    const std::uint16_t port = freeLoopbackPort();
    // The server names no cipher: in VMess the client chooses it, so aes128 appears in the form
    // alone.
    const auto server = startServer(
        port, "vmess", {{"clients", Json::array({Json{{"id", uuid}, {"alterId", 0}}})}});
    expectSavedServerMeasured(VmessFormState{.address = "127.0.0.1",
                                             .port = text(port),
                                             .id = uuid,
                                             .security = VmessSecurity::aes128,
                                             .remark = "form vmess",
                                             .alterId = "0"});
}

TEST_F(SavedServerMeasurementTest, VlessOverWebSocketWithTls) {
    // Declared before the server and so destroyed after it, which keeps the certificate object
    // alive while the core uses its files.
    const TestCertificate certificate(hostName);
    const std::uint16_t port = freeLoopbackPort();
    const auto server = startServer(
        port, "vless", {{"clients", Json::array({Json{{"id", uuid}}})}, {"decryption", "none"}},
        {{"network", "ws"},
         {"wsSettings", {{"path", "/ws"}}},
         {"security", "tls"},
         {"tlsSettings",
          {{"certificates", Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                              {"keyFile", certificate.keyFile()}}})}}}});
    // The path and id must equal the server's. allowInsecure is on so that the test certificate
    // needs no authority this machine trusts.
    expectSavedServerMeasured(VlessFormState{.address = "127.0.0.1",
                                             .port = text(port),
                                             .id = uuid,
                                             .network = NetworkType::ws,
                                             .path = "/ws",
                                             .tls = TLSType::tls,
                                             .sni = hostName,
                                             .allowInsecure = true});
}

TEST_F(SavedServerMeasurementTest, TrojanOverTls) {
    const TestCertificate certificate(hostName);
    const std::uint16_t port = freeLoopbackPort();
    // The form sets no network, so its default has to match the plain tcp transport given here.
    const auto server = startServer(
        port, "trojan", {{"clients", Json::array({Json{{"password", "trojan-pass"}}})}},
        {{"network", "tcp"},
         {"security", "tls"},
         {"tlsSettings",
          {{"certificates", Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                              {"keyFile", certificate.keyFile()}}})}}}});
    expectSavedServerMeasured(TrojanFormState{.address = "127.0.0.1",
                                              .port = text(port),
                                              .password = "trojan-pass",
                                              .tls = TLSType::tls,
                                              .sni = hostName,
                                              .allowInsecure = true});
}

TEST_F(SavedServerMeasurementTest, Shadowsocks) {
    const std::uint16_t port = freeLoopbackPort();
    // This server is a separate program, not a second core. Its -m method and the form's
    // chacha20ietf must come out as the same cipher, or nothing can be decrypted.
    ChildProcess server(QStringLiteral(SKARNELIO_SS_SERVER_EXECUTABLE),
                        {QStringLiteral("-s"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(port), QStringLiteral("-k"), QStringLiteral("ss-pass"),
                         QStringLiteral("-m"), QStringLiteral("chacha20-ietf-poly1305")});
    ASSERT_TRUE(waitUntilListening(port)) << server.output().toStdString();
    expectSavedServerMeasured(ShadowsocksFormState{.address = "127.0.0.1",
                                                   .port = text(port),
                                                   .password = "ss-pass",
                                                   .security = ShadowSocksSecurity::chacha20ietf});
}

TEST_F(SavedServerMeasurementTest, SocksWithCredentials) {
    const std::uint16_t port = freeLoopbackPort();
    // Password authentication makes the server turn away a client without this account, so the
    // measurement also proves that the saved username and password reach the core.
    const auto server = startServer(
        port, "socks",
        {{"auth", "password"},
         {"accounts", Json::array({Json{{"user", "someone"}, {"pass", "socks-pass"}}})}});
    expectSavedServerMeasured(Socks5FormState{.address = "127.0.0.1",
                                              .port = text(port),
                                              .username = "someone",
                                              .password = "socks-pass"});
}

}  // namespace
