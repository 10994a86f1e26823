#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QUrl>

#include "base/json/strict_json.h"
#include "platform/core_host/core_process.h"
#include "platform/core_host/core_programs.h"
#include "platform/core_host/loopback_ports.h"

// Loopback stand-ins for the servers a client core connects to, for the tests of the core host.
namespace ProxyFixtures {

inline constexpr const char* userId = "b831381d-6324-4d53-ad4f-8cda48b30811";

// The core programs; the test fails when they are missing (scripts/install-deps installs them).
CorePrograms programs();

// A second core serving VMess on a free loopback port, with direct access to the loopback web; over
// TCP, or over the transport of the stream settings given.
class VmessServer final {
public:
    explicit VmessServer(LoopbackPorts& ports, Json stream = nullptr);
    ~VmessServer();
    // Before start: what the server is asked to reach on this loopback port goes nowhere, as a
    // server whose own side blocks a site.
    void blockPort(int port) { m_blockedPort = port; }
    // Before start: the one user id the server accepts (userId unless set).
    void acceptUserId(std::string id) { m_userId = std::move(id); }
    // Before start: the server sends what it is asked to reach through the SOCKS server on this
    // loopback port instead of directly, as a server behind an upstream link.
    void sendOutThrough(int socksPort) { m_upstreamPort = socksPort; }
    // Starts the core and waits until it accepts connections (over UDP there is nothing to ask:
    // until it runs); false when it did not come up.
    bool start();
    // Ends the core, as a server that goes away; its port stays taken.
    void stop() { m_process.reset(); }
    int port() const { return m_port; }

private:
    LoopbackPorts& m_ports;
    Json m_stream;
    std::optional<int> m_blockedPort;
    std::string m_userId = userId;
    std::optional<int> m_upstreamPort;
    int m_port;
    QTemporaryDir m_directory;
    std::unique_ptr<CoreProcess> m_process;
};

// A client configuration as the application builds it, reduced to what the tests need: a SOCKS
// and an HTTP inbound on the loopback ports, the VMess outbound "proxy" to the server port, and
// "direct" and "block" outbounds.
Json clientConfiguration(int vmessPort, int socksPort, int httpPort);

// The stream settings of a VMess server over TLS with the certificate's files.
Json tlsServerStream(const std::string& certificateFile, const std::string& keyFile);
// The client's side of it: TLS to the server name, the certificate checked unless allowed.
Json tlsClientStream(const std::string& serverName, bool allowInsecure);

// What the core program says of the configuration ("Configuration OK." when it accepts it).
std::string coreVerdict(const Json& configuration);

// The body fetched through the proxy; nothing when the request failed.
std::optional<QByteArray> fetch(const QUrl& url, const QNetworkProxy& proxy);

}  // namespace ProxyFixtures
