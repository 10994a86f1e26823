/*
 * Proves that built configurations work by sending real traffic through them. Each test starts a
 * proxy server on a free loopback port, describes that server in a specification and hands it to
 * one shared function, which builds the client's configuration, starts the client and fetches a
 * page through it. The server has to listen before the client is used, and credentials, paths and
 * methods must agree on both sides. Local objects own the processes, so the server outlives the
 * client that the shared function starts and stops.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/json/strict_json.h"
#include "core/utils/core_config/core_config_builder.h"
#include "core/utils/share_link/vpn_config.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/proxy_fetch.h"
#include "support/proxy_core/test_certificate.h"
#include "support/proxy_core/v2ray_core.h"

// A client core runs the builder's configuration for a server on 127.0.0.1 and must carry a page
// of a local web server through both of its inbounds. Every process is stopped by its guard, also
// when a check fails.

namespace {

// Used by the server and by the client's specification in the VMess and VLESS tests; the server
// knows no other id.
const std::string uuid = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";
// Names the certificate, the TLS server name and the WebSocket host. It never has to resolve,
// since the clients connect to 127.0.0.1.
const std::string hostName = "proxy.test";
const QByteArray page = "a page that crossed the proxy";

// Makes the server's stream settings from a certificate and a transport. The core gets file paths,
// not contents, so the tests declare the certificate before the server and it is destroyed after
// it.
Json tlsStream(const TestCertificate& certificate, Json transport) {
    Json stream{
        {"security", "tls"},
        {"tlsSettings",
         {{"certificates", Json::array({Json{{"certificateFile", certificate.certificateFile()},
                                             {"keyFile", certificate.keyFile()}}})}}}};
    // Merges the transport's top-level keys into the TLS ones, so {"network": "ws"} ends up beside
    // "security". A key present in both would take the transport's value.
    stream.update(transport);
    return stream;
}

// Specifications and settings hold ports as text, while the loopback helpers work with numbers.
std::string port(std::uint16_t number) {
    return std::to_string(number);
}

// Builds the client's configuration with its inbounds on free ports, starts it and fetches the
// page through the SOCKS and the HTTP inbound.
void expectPageThroughClient(VPNProtocol protocol, SpecificationMap specification) {
    // Declared before the client, so it is still serving until the client process is gone.
    FakeHttpServer web;
    web.setDefaultReply(FakeHttpServer::Reply::text(200, page));
    const std::uint16_t socksPort = freeLoopbackPort();
    const std::uint16_t httpPort = freeLoopbackPort();
    // Just the two inbound ports differ from the defaults, so the test runs what a user with
    // untouched settings would get. Free ports keep it clear of other programs on the machine.
    const SettingsState settings = SettingsState().copyWith(
        {.socksProxyPort = port(socksPort), .httpProxyPort = port(httpPort)});
    CoreConfigBuilder builder;
    // The specification and settings have to be in place before initializeConfig completes the
    // configuration. The empty rules mean that no country selection takes part.
    builder.prepare(specification, protocol, settings, GeoCountryRules{});
    builder.initializeConfig(V2Ray::LogLevel::warning);

    const auto client = V2RayCore::start(builder.configString());
    // The process exists before its inbounds accept connections, so a fetch without this wait
    // could fail by chance. A failed assertion leaves this function, which destroys the client,
    // and the message carries the core's own output.
    ASSERT_TRUE(waitUntilListening(socksPort)) << client->output().toStdString();
    ASSERT_TRUE(waitUntilListening(httpPort)) << client->output().toStdString();

    const std::string url = "http://127.0.0.1:" + port(web.port()) + "/index.html";
    const FetchResult throughSocks = fetchThroughProxy(url, QNetworkProxy::Socks5Proxy, socksPort);
    EXPECT_TRUE(throughSocks.ok) << throughSocks.error << "\n" << client->output().toStdString();
    EXPECT_EQ(throughSocks.body, page.toStdString());
    const FetchResult throughHttp = fetchThroughProxy(url, QNetworkProxy::HttpProxy, httpPort);
    EXPECT_TRUE(throughHttp.ok) << throughHttp.error << "\n" << client->output().toStdString();
    EXPECT_EQ(throughHttp.body, page.toStdString());
    // One request for each fetch: both pages really came from the web server, with no repeat on
    // the way.
    EXPECT_EQ(web.requestCount(), 2u);
}

// Keeps the port together with the owner of the process, so a test that holds the value keeps the
// server running, and destroying it stops the server.
struct Server {
    std::uint16_t port = 0;
    std::unique_ptr<ChildProcess> process;
};

// A second core on 127.0.0.1 that serves one inbound and sends everything out directly.
Server startV2RayServer(const std::string& protocol, Json settings, Json streamSettings = nullptr) {
    Server server{.port = freeLoopbackPort()};
    Json inbound{{"listen", "127.0.0.1"},
                 {"port", server.port},
                 {"protocol", protocol},
                 {"settings", std::move(settings)}};
    // The null default means plain TCP without TLS, and then the key is left out altogether. The
    // VMess, SOCKS and last VLESS tests rely on this.
    if (!streamSettings.is_null()) {
        inbound["streamSettings"] = std::move(streamSettings);
    }
    const Json configuration{{"log", {{"loglevel", "warning"}}},
                             {"inbounds", Json::array({std::move(inbound)})},
                             {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
    server.process = V2RayCore::start(configuration.dump());
    // This must be an EXPECT: a fatal assertion returns without a value and would not compile in a
    // function that returns a Server.
    EXPECT_TRUE(waitUntilListening(server.port)) << server.process->output().toStdString();
    return server;
}

}  // namespace

// "alterId" is the number 0 for the server and the text "0" in the specification, so the builder
// has to convert it.
TEST(CoreConfigEndToEnd, VMessOverTcp) {
    const Server server =
        startV2RayServer("vmess", {{"clients", Json::array({Json{{"id", uuid}, {"alterId", 0}}})}});
    expectPageThroughClient(VPNProtocol::vmess, {{"address", "127.0.0.1"},
                                                 {"port", port(server.port)},
                                                 {"id", uuid},
                                                 {"alterId", "0"},
                                                 {"network", "tcp"},
                                                 {"protocol", "vmess"}});
}

// Path "/ws" and the id must be the same on both sides. allowInsecure keeps the result from
// depending on whether the machine trusts the test certificate.
TEST(CoreConfigEndToEnd, VlessOverWebSocketWithTls) {
    const TestCertificate certificate(hostName);
    const Server server = startV2RayServer(
        "vless", {{"clients", Json::array({Json{{"id", uuid}}})}, {"decryption", "none"}},
        tlsStream(certificate, {{"network", "ws"}, {"wsSettings", {{"path", "/ws"}}}}));
    expectPageThroughClient(VPNProtocol::vless, {{"address", "127.0.0.1"},
                                                 {"port", port(server.port)},
                                                 {"id", uuid},
                                                 {"encryption", "none"},
                                                 {"network", "ws"},
                                                 {"path", "/ws"},
                                                 {"host", hostName},
                                                 {"settingsSecurity", "tls"},
                                                 {"serverName", hostName},
                                                 {"allowInsecure", "true"},
                                                 {"protocol", "vless"}});
}

// The server speaks only TLS, and the specification names neither a security nor a network. The
// page can arrive only if the builder supplies TLS over TCP for Trojan on its own.
TEST(CoreConfigEndToEnd, TrojanOverTlsWithoutASecuritySetting) {
    const TestCertificate certificate(hostName);
    const Server server =
        startV2RayServer("trojan", {{"clients", Json::array({Json{{"password", "trojan-pass"}}})}},
                         tlsStream(certificate, {{"network", "tcp"}}));
    expectPageThroughClient(VPNProtocol::trojan, {{"address", "127.0.0.1"},
                                                  {"port", port(server.port)},
                                                  {"password", "trojan-pass"},
                                                  {"serverName", hostName},
                                                  {"allowInsecure", "true"},
                                                  {"protocol", "trojan"}});
}

// The share link as other tools write it: the WebSocket path and host come from its query, and a
// server on another path would refuse the upgrade.
TEST(CoreConfigEndToEnd, TrojanLinkOverWebSocketWithTls) {
    const TestCertificate certificate(hostName);
    const Server server = startV2RayServer(
        "trojan", {{"clients", Json::array({Json{{"password", "trojan-pass"}}})}},
        tlsStream(certificate, {{"network", "ws"}, {"wsSettings", {{"path", "/ws"}}}}));
    // The path is written as "%2Fws" and must be decoded to "/ws" to match the server. The parsed
    // specification goes on unchanged, so this covers the way from link to traffic in one piece.
    const VpnConfig link = VpnConfig::parse(
        "trojan://trojan-pass@127.0.0.1:" + port(server.port) + "?security=tls&sni=" + hostName +
        "&type=ws&host=" + hostName + "&path=%2Fws&allowInsecure=true#t");
    expectPageThroughClient(VPNProtocol::trojan, link.vpnSpecification());
}

TEST(CoreConfigEndToEnd, ShadowsocksServer) {
    const std::uint16_t serverPort = freeLoopbackPort();
    // This server is a separate Shadowsocks program, whose path comes from the build, so the
    // client is checked against another implementation than its own core. Port, password and
    // method on the command line must equal those in the specification below.
    ChildProcess server(
        QStringLiteral(SKARNELIO_SS_SERVER_EXECUTABLE),
        {QStringLiteral("-s"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
         QString::number(serverPort), QStringLiteral("-k"), QStringLiteral("ss-pass"),
         QStringLiteral("-m"), QStringLiteral("aes-256-gcm")});
    ASSERT_TRUE(waitUntilListening(serverPort)) << server.output().toStdString();
    expectPageThroughClient(VPNProtocol::shadowsocks, {{"address", "127.0.0.1"},
                                                       {"port", port(serverPort)},
                                                       {"method", "aes-256-gcm"},
                                                       {"password", "ss-pass"},
                                                       {"protocol", "shadowsocks"}});
}

TEST(CoreConfigEndToEnd, SocksServerWithCredentials) {
    // With "auth" set to "password" the server turns away clients without credentials, so a
    // fetched page shows that the builder passed on both user and password.
    const Server server = startV2RayServer(
        "socks", {{"auth", "password"},
                  {"accounts", Json::array({Json{{"user", "someone"}, {"pass", "socks-pass"}}})}});
    expectPageThroughClient(VPNProtocol::socks, {{"address", "127.0.0.1"},
                                                 {"port", port(server.port)},
                                                 {"user", "someone"},
                                                 {"password", "socks-pass"},
                                                 {"protocol", "socks"}});
}

// This core takes an unknown security for none: a REALITY server's configuration reaches a plain
// VLESS server, so its traffic leaves without encryption. The core host must refuse it by name.
TEST(CoreConfigEndToEnd, RealityGoesOutWithoutEncryptionOnThisCore) {
    // No stream settings are passed, so this server understands neither TLS nor REALITY, and a
    // page that arrives must have crossed without them. The specification also has no "encryption"
    // entry; since this core insists on "none" for VLESS users, the builder has to add it.
    const Server server = startV2RayServer(
        "vless", {{"clients", Json::array({Json{{"id", uuid}}})}, {"decryption", "none"}});
    expectPageThroughClient(VPNProtocol::vless, {{"address", "127.0.0.1"},
                                                 {"port", port(server.port)},
                                                 {"id", uuid},
                                                 {"network", "tcp"},
                                                 {"settingsSecurity", "reality"},
                                                 {"serverName", hostName},
                                                 {"publicKey", "cHVibGljLWtleQ"},
                                                 {"flow", "xtls-rprx-vision"},
                                                 {"protocol", "vless"}});
}
