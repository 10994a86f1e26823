#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"

// A DNS server as the user types it into the settings: an address or host name, optionally with a
// port ("8.8.8.8:53", "[2001:db8::1]:53", "dns.example:5353"), or the URL of a transport the core
// speaks ("https://dns.example/dns-query", "tcp://8.8.8.8:53", their "+local" forms,
// "udp://…", "quic+local://…"). The core reads a bare host and the URLs as text, but a host with a
// port only as an object holding the two apart: as text it refuses the whole configuration.
struct DnsServerAddress {
    // The address or name; of a URL, its host.
    std::string host;
    // The port the text names, when it names one outside a URL.
    std::optional<int> port;
    // The whole text, when it is a URL.
    std::optional<std::string> url;

    // Nothing for a text the core cannot take: empty, a port that is no 1 to 65535, a host that is
    // no address or host name, or a URL of another scheme.
    static std::optional<DnsServerAddress> parse(std::string_view text);
    // The same, or FormatError naming the setting.
    static DnsServerAddress require(std::string_view text, std::string_view settingName);

    // The entry of the core's DNS server list: the URL or host as text, a host with a port as an
    // object.
    Json coreEntry() const;
};
