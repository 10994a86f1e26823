#pragma once

// The reply of the WARP registration API: a registered device with its account and its WireGuard
// configuration. Stored whole, as JSON text, in the details of the WARP server. The records live in
// namespace Warp, apart from the configuration's Peer and Policy and the environment's Config.
// Reading is all or nothing: a missing, null or mistyped required key is a TypeError or FormatError
// naming the key.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json/strict_json.h"

namespace Warp {

struct Addresses {
    std::string v4;  // the device's own tunnel addresses
    std::string v6;

    static Addresses fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Addresses&) const = default;
};

struct Interface {
    Addresses addresses;

    // "<v4>/32,<v6>/128", the local addresses of the WireGuard outbound.
    std::string localAddresses() const;

    static Interface fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Interface&) const = default;
};

struct Endpoint {
    std::string v4;  // "address:port"
    std::string v6;
    std::string host;
    std::optional<std::vector<std::int64_t>> ports;

    // The address part of v4: the text before its first ":" (all of it when there is none).
    std::string ipv4() const;

    static Endpoint fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Endpoint&) const = default;
};

struct Peer {
    std::string publicKey;  // the server's WireGuard public key
    Endpoint endpoint;

    static Peer fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Peer&) const = default;
};

struct Services {
    std::string httpProxy;

    static Services fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Services&) const = default;
};

struct Config {
    std::string clientId;  // base64 of the reserved bytes
    std::vector<Peer> peers;
    Interface interface;
    Services services;

    // The reserved bytes of the WireGuard outbound, each 0 to 255. FormatError when clientId is no
    // base64.
    std::vector<int> reserved() const;

    static Config fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Config&) const = default;
};

struct Policy {
    std::string tunnelProtocol;

    static Policy fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Policy&) const = default;
};

struct Account {
    std::string id;
    std::string accountType;
    std::string created;
    std::string updated;
    std::int64_t premiumData = 0;
    std::int64_t quota = 0;
    std::int64_t usage = 0;
    bool warpPlus = false;
    std::int64_t referralCount = 0;
    std::int64_t referralRenewalCountdown = 0;
    std::string role;
    std::string license;
    std::optional<std::string> ttl;

    static Account fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const Account&) const = default;
};

struct WarpAccount {
    std::string id;
    std::string type;
    std::string name;
    std::string model;
    std::string key;  // the device key as the service returns it
    Account account;
    Config config;
    std::string token;
    bool warpEnabled = false;
    bool waitlistEnabled = false;
    std::string created;  // date texts as the service writes them, not parsed
    std::string updated;
    std::string tos;
    std::int64_t place = 0;
    std::string locale;
    bool enabled = false;
    std::string installId;
    std::string fcmToken;
    std::optional<Policy> policy;

    static WarpAccount fromJson(const Json& object);
    // Every key of the reply that is read, in the reply's order; an absent policy, ttl or port
    // list as null.
    Json toJson() const;
    bool operator==(const WarpAccount&) const = default;
};

// Text forms list every field; the access token and the license key are shown only by length.
std::string toString(const Addresses& value);
std::string toString(const Interface& value);
std::string toString(const Endpoint& value);
std::string toString(const Peer& value);
std::string toString(const Services& value);
std::string toString(const Config& value);
std::string toString(const Policy& value);
std::string toString(const Account& value);
std::string toString(const WarpAccount& value);

}  // namespace Warp

#define SKARNELIO_WARP_HASH(Type)                                       \
    template <>                                                         \
    struct std::hash<Warp::Type> {                                      \
        std::size_t operator()(const Warp::Type& value) const noexcept; \
    };
SKARNELIO_WARP_HASH(Addresses)
SKARNELIO_WARP_HASH(Interface)
SKARNELIO_WARP_HASH(Endpoint)
SKARNELIO_WARP_HASH(Peer)
SKARNELIO_WARP_HASH(Services)
SKARNELIO_WARP_HASH(Config)
SKARNELIO_WARP_HASH(Policy)
SKARNELIO_WARP_HASH(Account)
SKARNELIO_WARP_HASH(WarpAccount)
#undef SKARNELIO_WARP_HASH
