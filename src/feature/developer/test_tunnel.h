#pragma once

#include <string>
#include <string_view>

#include <QString>

// The developer tools' fixed test tunnel: an SSH outbound to a test server, with a SOCKS inbound
// on 10810 and an HTTP inbound on 10811. The server, its credentials, the hosts entry and the DNS
// resolver are no part of the program: they come from a developer's configuration file at run
// time, so that no build carries them.
struct TestTunnelSettings {
    // The configuration file's name in the application-support folder.
    static constexpr std::string_view fileName = "developer_tunnel.json";

    std::string server;
    std::string user;
    std::string password;
    // The hosts entry: `hostsDomain` resolves as `hostsTarget`.
    std::string hostsDomain;
    std::string hostsTarget;
    std::string dnsServer;

    // Reads the file: an object with the six texts "server", "user", "password", "hostsDomain",
    // "hostsTarget" and "dnsServer". StateError when it is missing or unreadable, FormatError or
    // TypeError (naming the key) when it is not such an object.
    static TestTunnelSettings read(const QString& path);
};

// The core configuration of the tunnel as JSON text. Its SOCKS inbound listens on 127.0.0.1 only:
// without authentication, a wider address would lend the test server to the whole network.
std::string testTunnelConfiguration(const TestTunnelSettings& settings);
