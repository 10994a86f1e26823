#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "base/json/strict_json.h"

// The changes the host makes to a configuration before a core runs it. Each takes the parsed
// configuration and gives the changed copy.
namespace CoreConfiguration {

// The tag of the inbound and outbound of the statistics API that the host adds.
inline constexpr std::string_view apiTag = "host-statistics-api";
// The user the statistics inbound admits; the password is the session's token.
inline constexpr std::string_view apiUser = "statistics";
// The tag of the only inbound of a measurement core.
inline constexpr std::string_view measurementInboundTag = "host-measurement";

struct Endpoint {
    std::string address;
    int port = 0;
};

// The configuration text as an object with at least one outbound object; ArgumentError otherwise.
Json parse(std::string_view text);

// The tag of the first outbound, or nothing when it has none.
std::optional<std::string> firstOutboundTag(const Json& configuration);

// Where the first SOCKS inbound can be reached from this machine (a wildcard listen address is
// reached on the loopback address); nothing when there is no SOCKS inbound with a port.
std::optional<Endpoint> socksInbound(const Json& configuration);

// Counts the traffic of the outbounds and serves the statistics API through a loopback SOCKS
// inbound at `apiPort`, routed to the API before any other rule. The inbound admits only apiUser
// with `token`: any other local process is refused and can neither read nor reset the counters.
// (This core cannot listen on a Unix socket, and its API has no credentials of its own.)
Json withStatisticsApi(Json configuration, int apiPort, const std::string& token);

// Where each inbound with a port listens, as the core will bind it (no listen address: every
// IPv4 address).
std::vector<Endpoint> listenEndpoints(const Json& configuration);

// Every SOCKS and HTTP inbound asks for this user name and password. A SOCKS inbound that others
// can reach (any listen address but a loopback one) also stops relaying UDP: the core relays a
// datagram from anybody, without the credentials.
Json withInboundCredentials(Json configuration, const std::string& user,
                            const std::string& password);

// Without the routing entries that name a data file ("ext:FILE:CATEGORY") that is not in the
// folder: the core refuses the whole configuration over one. A rule left with nothing to match is
// left out too. `dropped` counts the entries left out.
Json withoutMissingDataFiles(Json configuration, const QString& dataDirectory, int& dropped);

// Without fake DNS, which this core does not have: it would look "fakedns" up as a host name, and
// ignore the pool.
Json withoutFakeDns(Json configuration);

// A configuration for one measurement: a single SOCKS inbound on the loopback port, and every
// connection routed to the first outbound whatever the routing rules said.
Json forMeasurement(Json configuration, int socksPort);

// What a measurement through the configuration depends on: everything but the inbounds and the
// routing, which a measurement replaces, and the first outbound's tag. Two configurations with
// the same key measure alike, so one may stand in for the other.
std::string measurementKey(const Json& configuration);

// The part that the measurements of many configurations in one core share: everything but the
// inbounds, the outbounds and the routing (the log, DNS and policies the settings give). Nothing
// when the first outbound leans on another outbound, which such a core does not carry.
std::optional<std::string> sharedMeasurementPart(const Json& configuration);

// One core for the measurements of many configurations that have the same shared part: for each,
// a SOCKS inbound on its loopback port whose every connection goes to that configuration's first
// outbound. The shared part is taken from the first.
Json forMeasurements(const std::vector<std::pair<Json, int>>& configurationsAndPorts);

}  // namespace CoreConfiguration
