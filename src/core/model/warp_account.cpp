/*
 * Converts the registration reply between JSON and a tree of records, and gives the records their
 * text forms and hashes. Reading runs from WarpAccount::fromJson down into the nested fromJson
 * functions; an exception from the deepest one passes through all its callers, so no partly filled
 * record is returned. Writing walks the same tree with the same JSON keys. Each field is listed by
 * hand in fromJson, toJson, toString and the hash, so a new member has to be added in all four
 * places; only equality follows by itself, being defaulted.
 */
#include "core/model/warp_account.h"

#include "base/text/base64.h"
#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/value_hash.h"

using namespace StrictJson;

namespace Warp {

namespace {

// Record has to be named at the call, because it appears only in the return type and cannot be
// deduced. requireObject runs first, so Record::fromJson starts from the value found under the key
// and not from the outer object.
template <class Record>
Record requireRecord(const Json& object, std::string_view key) {
    return Record::fromJson(requireObject(object, key));
}

}  // namespace

Addresses Addresses::fromJson(const Json& o) {
    return {.v4 = requireString(o, "v4"), .v6 = requireString(o, "v6")};
}

Json Addresses::toJson() const {
    Json o = Json::object();
    o["v4"] = v4;
    o["v6"] = v6;
    return o;
}

// Each prefix length spans the whole address, 32 bits for v4 and 128 for v6, so each entry names a
// single host and not a network. The texts are joined as they were read: an empty v6 would leave a
// bare "/128" after the comma.
std::string Interface::localAddresses() const {
    return addresses.v4 + "/32," + addresses.v6 + "/128";
}

Interface Interface::fromJson(const Json& o) {
    return {.addresses = requireRecord<Addresses>(o, "addresses")};
}

Json Interface::toJson() const {
    Json o = Json::object();
    o["addresses"] = addresses.toJson();
    return o;
}

// With "a.b.c.d:500" the colon is at index 7, so the first seven characters stay. Without a colon
// find gives npos, which substr cuts to the end of the text. The method suits v4 only: an IPv6
// address has colons of its own and would be cut at the first.
std::string Endpoint::ipv4() const {
    return v4.substr(0, v4.find(':'));
}

Endpoint Endpoint::fromJson(const Json& o) {
    Endpoint endpoint{.v4 = requireString(o, "v4"),
                      .v6 = requireString(o, "v6"),
                      .host = requireString(o, "host")};
    // The port list may be absent; the member then stays without a value and the other three
    // fields are still returned.
    if (const Json* ports = find(o, "ports")) {
        if (!ports->is_array()) {
            throw TypeError("Key \"ports\" is not an array");
        }
        // Creates the vector before the loop, since push_back through an empty optional is
        // undefined. It also keeps an empty JSON array apart from no list: the first becomes an
        // empty vector, the second stays nullopt.
        endpoint.ports.emplace();
        for (const Json& port : *ports) {
            endpoint.ports->push_back(asNumberAsInt(port, "ports"));
        }
    }
    return endpoint;
}

Json Endpoint::toJson() const {
    Json o = Json::object();
    o["v4"] = v4;
    o["v6"] = v6;
    o["host"] = host;
    // The key is written even when there is no list, so the object has the same four keys each
    // time.
    o["ports"] = jsonOrNull(ports);
    return o;
}

Peer Peer::fromJson(const Json& o) {
    return {.publicKey = requireString(o, "public_key"),
            .endpoint = requireRecord<Endpoint>(o, "endpoint")};
}

Json Peer::toJson() const {
    Json o = Json::object();
    o["public_key"] = publicKey;
    o["endpoint"] = endpoint.toJson();
    return o;
}

Services Services::fromJson(const Json& o) {
    return {.httpProxy = requireString(o, "http_proxy")};
}

Json Services::toJson() const {
    Json o = Json::object();
    o["http_proxy"] = httpProxy;
    return o;
}

// Decodes anew on each call. fromJson checks only that the client id is a string, so a text that
// is not base64 is first noticed here. As an example, "AQL/" decodes to the three bytes 1, 2 and
// 255.
std::vector<int> Config::reserved() const {
    std::vector<int> bytes;
    for (const char byte : Base64::decode(clientId)) {
        // Plain char may be signed, and the byte 0xFF would then widen to -1; going through
        // unsigned char first gives 255.
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    return bytes;
}

Config Config::fromJson(const Json& o) {
    Config config{.clientId = requireString(o, "client_id")};
    // The array itself is required but may be empty, which gives a configuration without peers.
    // Peers keep the order of the reply, and the defaulted equality depends on that order.
    for (const Json& peer : requireArray(o, "peers")) {
        // An array element has no key of its own, so requireRecord cannot look it up; its object
        // check is made here instead. One bad element rejects the whole configuration.
        if (!peer.is_object()) {
            throw TypeError("An element of \"peers\" is not an object");
        }
        config.peers.push_back(Peer::fromJson(peer));
    }
    config.interface = requireRecord<Interface>(o, "interface");
    config.services = requireRecord<Services>(o, "services");
    return config;
}

Json Config::toJson() const {
    Json o = Json::object();
    o["client_id"] = clientId;
    // Starts as an array and not as a default value, so that an empty peer list is still written
    // as [], the kind of value fromJson requires.
    Json peerList = Json::array();
    for (const Peer& peer : peers) {
        peerList.push_back(peer.toJson());
    }
    o["peers"] = peerList;
    o["interface"] = interface.toJson();
    o["services"] = services.toJson();
    return o;
}

Policy Policy::fromJson(const Json& o) {
    return {.tunnelProtocol = requireString(o, "tunnel_protocol")};
}

Json Policy::toJson() const {
    Json o = Json::object();
    o["tunnel_protocol"] = tunnelProtocol;
    return o;
}

// The designators have to keep the header's member order, or the code does not compile. They are
// also evaluated in that order, so when several keys are bad, the exception is about the first one
// listed. ttl is the only key here read as optional.
Account Account::fromJson(const Json& o) {
    return {.id = requireString(o, "id"),
            .accountType = requireString(o, "account_type"),
            .created = requireString(o, "created"),
            .updated = requireString(o, "updated"),
            .premiumData = requireNumberAsInt(o, "premium_data"),
            .quota = requireNumberAsInt(o, "quota"),
            .usage = requireNumberAsInt(o, "usage"),
            .warpPlus = requireBool(o, "warp_plus"),
            .referralCount = requireNumberAsInt(o, "referral_count"),
            .referralRenewalCountdown = requireNumberAsInt(o, "referral_renewal_countdown"),
            .role = requireString(o, "role"),
            .license = requireString(o, "license"),
            .ttl = optionalString(o, "ttl")};
}

Json Account::toJson() const {
    Json o = Json::object();
    o["id"] = id;
    o["account_type"] = accountType;
    o["created"] = created;
    o["updated"] = updated;
    o["premium_data"] = premiumData;
    o["quota"] = quota;
    o["usage"] = usage;
    o["warp_plus"] = warpPlus;
    o["referral_count"] = referralCount;
    o["referral_renewal_countdown"] = referralRenewalCountdown;
    o["role"] = role;
    o["license"] = license;
    // ttl keeps its key when it has no value, with null in its place.
    o["ttl"] = jsonOrNull(ttl);
    return o;
}

// Nested records are read in place among the plain fields: a fault inside account is thrown before
// config or token is looked at.
WarpAccount WarpAccount::fromJson(const Json& o) {
    WarpAccount account{.id = requireString(o, "id"),
                        .type = requireString(o, "type"),
                        .name = requireString(o, "name"),
                        .model = requireString(o, "model"),
                        .key = requireString(o, "key"),
                        .account = requireRecord<Account>(o, "account"),
                        .config = requireRecord<Config>(o, "config"),
                        .token = requireString(o, "token"),
                        .warpEnabled = requireBool(o, "warp_enabled"),
                        .waitlistEnabled = requireBool(o, "waitlist_enabled"),
                        .created = requireString(o, "created"),
                        .updated = requireString(o, "updated"),
                        .tos = requireString(o, "tos"),
                        .place = requireNumberAsInt(o, "place"),
                        .locale = requireString(o, "locale"),
                        .enabled = requireBool(o, "enabled"),
                        .installId = requireString(o, "install_id"),
                        .fcmToken = requireString(o, "fcm_token")};
    // policy is the one optional key at this level. It is read last, into the finished record, and
    // an absent one leaves the member without a value.
    if (const Json* policy = find(o, "policy")) {
        account.policy = Policy::fromJson(*policy);
    }
    return account;
}

Json WarpAccount::toJson() const {
    Json o = Json::object();
    o["id"] = id;
    o["type"] = type;
    o["name"] = name;
    o["model"] = model;
    o["key"] = key;
    o["account"] = account.toJson();
    o["config"] = config.toJson();
    o["token"] = token;
    o["warp_enabled"] = warpEnabled;
    o["waitlist_enabled"] = waitlistEnabled;
    o["created"] = created;
    o["updated"] = updated;
    o["tos"] = tos;
    o["place"] = place;
    o["locale"] = locale;
    o["enabled"] = enabled;
    o["install_id"] = installId;
    o["fcm_token"] = fcmToken;
    // Both branches of the conditional need a common type, hence the null wrapped in Json. Testing
    // policy first also avoids calling toJson through an empty optional.
    o["policy"] = policy ? policy->toJson() : Json(nullptr);
    return o;
}

// The text forms use the C++ member names, not the JSON keys: publicKey here is public_key in
// toJson. They are not meant to be read back by fromJson.
std::string toString(const Addresses& v) {
    return RecordText("Addresses").field("v4", v.v4).field("v6", v.v6).str();
}

std::string toString(const Interface& v) {
    return RecordText("Interface").field("addresses", v.addresses).str();
}

std::string toString(const Endpoint& v) {
    return RecordText("Endpoint")
        .field("v4", v.v4)
        .field("v6", v.v6)
        .field("host", v.host)
        .field("ports", v.ports)
        .str();
}

std::string toString(const Peer& v) {
    return RecordText("Peer").field("publicKey", v.publicKey).field("endpoint", v.endpoint).str();
}

std::string toString(const Services& v) {
    return RecordText("Services").field("httpProxy", v.httpProxy).str();
}

std::string toString(const Config& v) {
    return RecordText("Config")
        .field("clientId", v.clientId)
        .field("peers", v.peers)
        .field("interface", v.interface)
        .field("services", v.services)
        .str();
}

std::string toString(const Policy& v) {
    return RecordText("Policy").field("tunnelProtocol", v.tunnelProtocol).str();
}

// license goes through hidden, unlike its neighbours. toJson still writes it in full, so the JSON
// form cannot replace this one where the key must stay out of the text.
std::string toString(const Account& v) {
    return RecordText("Account")
        .field("id", v.id)
        .field("accountType", v.accountType)
        .field("created", v.created)
        .field("updated", v.updated)
        .field("premiumData", v.premiumData)
        .field("quota", v.quota)
        .field("usage", v.usage)
        .field("warpPlus", v.warpPlus)
        .field("referralCount", v.referralCount)
        .field("referralRenewalCountdown", v.referralRenewalCountdown)
        .field("role", v.role)
        .hidden("license", v.license)
        .field("ttl", v.ttl)
        .str();
}

// token is the field hidden at this level; license belongs to the nested Account, whose own text
// form hides it.
std::string toString(const WarpAccount& v) {
    return RecordText("WarpAccount")
        .field("id", v.id)
        .field("type", v.type)
        .field("name", v.name)
        .field("model", v.model)
        .field("key", v.key)
        .field("account", v.account)
        .field("config", v.config)
        .hidden("token", v.token)
        .field("warpEnabled", v.warpEnabled)
        .field("waitlistEnabled", v.waitlistEnabled)
        .field("created", v.created)
        .field("updated", v.updated)
        .field("tos", v.tos)
        .field("place", v.place)
        .field("locale", v.locale)
        .field("enabled", v.enabled)
        .field("installId", v.installId)
        .field("fcmToken", v.fcmToken)
        .field("policy", v.policy)
        .str();
}

}  // namespace Warp

using namespace Warp;

// The hashes are defined at global scope because a member of a std::hash specialisation cannot be
// defined inside namespace Warp. Each takes the same members that the defaulted equality compares,
// so equal records get equal hashes, as unordered containers need. Being noexcept, they end the
// program if hashing a field throws.
std::size_t std::hash<Addresses>::operator()(const Addresses& v) const noexcept {
    return hashFields<Addresses>(v.v4, v.v6);
}
std::size_t std::hash<Interface>::operator()(const Interface& v) const noexcept {
    return hashFields<Interface>(v.addresses);
}
std::size_t std::hash<Endpoint>::operator()(const Endpoint& v) const noexcept {
    return hashFields<Endpoint>(v.v4, v.v6, v.host, v.ports);
}
std::size_t std::hash<Peer>::operator()(const Peer& v) const noexcept {
    return hashFields<Peer>(v.publicKey, v.endpoint);
}
std::size_t std::hash<Services>::operator()(const Services& v) const noexcept {
    return hashFields<Services>(v.httpProxy);
}
std::size_t std::hash<Config>::operator()(const Config& v) const noexcept {
    return hashFields<Config>(v.clientId, v.peers, v.interface, v.services);
}
std::size_t std::hash<Policy>::operator()(const Policy& v) const noexcept {
    return hashFields<Policy>(v.tunnelProtocol);
}
// license is hashed in full, although toString hides it, because accounts that differ only there
// are unequal.
std::size_t std::hash<Account>::operator()(const Account& v) const noexcept {
    return hashFields<Account>(v.id, v.accountType, v.created, v.updated, v.premiumData, v.quota,
                               v.usage, v.warpPlus, v.referralCount, v.referralRenewalCountdown,
                               v.role, v.license, v.ttl);
}
std::size_t std::hash<WarpAccount>::operator()(const WarpAccount& v) const noexcept {
    return hashFields<WarpAccount>(v.id, v.type, v.name, v.model, v.key, v.account, v.config,
                                   v.token, v.warpEnabled, v.waitlistEnabled, v.created, v.updated,
                                   v.tos, v.place, v.locale, v.enabled, v.installId, v.fcmToken,
                                   v.policy);
}
