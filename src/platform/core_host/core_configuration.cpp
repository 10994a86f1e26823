/*
 * Rewrites a parsed core configuration into the forms the host runs, and reads from it the facts
 * the host needs. The functions keep no state: those that change something take the configuration
 * by value and return the changed copy, so a caller's own object stays as it was unless it is
 * moved in. Text enters through parse, which guarantees a first outbound that is an object; the
 * functions that reach for that outbound rely on this and do not test it again. For a session,
 * credentials and then the statistics inbound are added, while measurements get their inbounds and
 * routing replaced altogether.
 */
#include "platform/core_host/core_configuration.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QString>

#include "base/errors/errors.h"
#include "core/utils/integer_text.h"

namespace CoreConfiguration {
namespace {

constexpr std::string_view loopback = "127.0.0.1";

// operator[] adds a null member when the key is absent, so an absent member and one of a wrong
// type both end as an empty object, while an existing object keeps its content. The reference
// points into `object`, so writing through it changes the configuration.
Json& objectMember(Json& object, std::string_view key) {
    Json& value = object[std::string(key)];
    if (!value.is_object()) {
        value = Json::object();
    }
    return value;
}

// As objectMember, for a list: anything that is not an array, null included, is replaced by an
// empty one.
Json& arrayMember(Json& object, std::string_view key) {
    Json& value = object[std::string(key)];
    if (!value.is_array()) {
        value = Json::array();
    }
    return value;
}

std::string protocolOf(const Json& inbound) {
    const auto it = inbound.find("protocol");
    return it != inbound.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The core takes a port as a number or as a decimal text.
std::optional<int> portOf(const Json& inbound) {
    const auto port = inbound.find("port");
    if (port == inbound.end()) {
        return std::nullopt;
    }
    if (port->is_number_integer()) {
        return port->get<int>();
    }
    if (port->is_string()) {
        return parseDecimalInt(port->get<std::string>());
    }
    // A fraction, a boolean or null counts as no port, just like an absent member.
    return std::nullopt;
}

// Empty text stands for an absent address and for one that is not text. Callers give it a meaning:
// listenEndpoints takes it as every IPv4 address, withInboundCredentials as reachable by others.
std::string listenOf(const Json& inbound) {
    const auto listen = inbound.find("listen");
    return listen != inbound.end() && listen->is_string() ? listen->get<std::string>()
                                                          : std::string();
}

// QHostAddress reads literal addresses only and does not look names up, so "localhost" and an
// empty text both give a null address, which is not loopback.
bool isLoopback(const std::string& address) {
    return QHostAddress(QString::fromStdString(address)).isLoopback();
}

// "ext:FILE:CATEGORY" names FILE in the core's data folder.
bool namesMissingFile(const Json& entry, const QDir& folder) {
    if (!entry.is_string()) {
        return false;
    }
    const auto& text = entry.get_ref<const std::string&>();
    constexpr std::string_view prefix = "ext:";
    if (!text.starts_with(prefix)) {
        return false;
    }
    // For "ext:geo.dat:cn" the prefix ends at 4 and the next colon is at 11, so 7 characters,
    // "geo.dat", are taken. Without a second colon `end` is npos and the whole rest is the file
    // name.
    const auto end = text.find(':', prefix.size());
    const auto file =
        text.substr(prefix.size(), end == std::string::npos ? end : end - prefix.size());
    // isFile is also false for a folder, so an entry with an empty file name, which leads to the
    // folder itself, counts as missing.
    return !QFileInfo(folder.filePath(QString::fromStdString(file))).isFile();
}

}  // namespace

Json parse(std::string_view text) {
    Json configuration;
    try {
        configuration = StrictJson::parseObject(text);
    } catch (const AppError&) {
        // The parser's own message is replaced by a fixed one, so callers have just ArgumentError
        // to handle.
        throw ArgumentError("The configuration is not a JSON object");
    }
    const auto outbounds = configuration.find("outbounds");
    // The order matters: each test makes the next one valid, and front() may not be called on an
    // empty array. Only the first outbound is checked; later ones may be of any type.
    if (outbounds == configuration.end() || !outbounds->is_array() || outbounds->empty() ||
        !outbounds->front().is_object()) {
        throw ArgumentError("The configuration has no outbound");
    }
    return configuration;
}

// Needs a configuration that parse accepted, since at() throws without "outbounds" and front()
// needs an element. An empty tag counts as none.
std::optional<std::string> firstOutboundTag(const Json& configuration) {
    const Json& first = configuration.at("outbounds").front();
    const auto tag = first.find("tag");
    if (tag == first.end() || !tag->is_string() || tag->get<std::string>().empty()) {
        return std::nullopt;
    }
    return tag->get<std::string>();
}

std::optional<Endpoint> socksInbound(const Json& configuration) {
    const auto inbounds = configuration.find("inbounds");
    if (inbounds == configuration.end() || !inbounds->is_array()) {
        return std::nullopt;
    }
    for (const auto& inbound : *inbounds) {
        if (!inbound.is_object() || protocolOf(inbound) != "socks") {
            continue;
        }
        // The first SOCKS inbound decides: when its port is absent or unreadable the search ends
        // here, without looking at later ones.
        const auto port = portOf(inbound);
        if (!port) {
            return std::nullopt;
        }
        std::string address(loopback);
        if (const auto listen = inbound.find("listen");
            listen != inbound.end() && listen->is_string()) {
            const auto text = listen->get<std::string>();
            if (!text.empty() && text != "0.0.0.0" && text != "::") {
                address = text;
            }
        }
        return Endpoint{address, *port};
    }
    return std::nullopt;
}

Json withStatisticsApi(Json configuration, int apiPort, const std::string& token) {
    const std::string tag(apiTag);
    // The JSON library turns braced pairs that start with a text into an object, so lists are
    // spelled out with Json::array here and below.
    configuration["api"] = Json{{"tag", tag}, {"services", Json::array({"StatsService"})}};
    // The core counts only when "stats" is present; an empty object is enough, and one already
    // there is kept.
    objectMember(configuration, "stats");
    // The members are reached by reference, so other policies, such as those for user levels,
    // survive beside the two switches.
    Json& system = objectMember(objectMember(configuration, "policy"), "system");
    system["statsOutboundUplink"] = true;
    system["statsOutboundDownlink"] = true;
    // Appended last, so that a SOCKS inbound of the configuration's own still comes first for a
    // search like socksInbound.
    arrayMember(configuration, "inbounds")
        .push_back(
            Json{{"tag", tag},
                 {"listen", std::string(loopback)},
                 {"port", apiPort},
                 {"protocol", "socks"},
                 {"settings", Json{{"auth", "password"},
                                   {"accounts", Json::array({Json{{"user", std::string(apiUser)},
                                                                  {"pass", token}}})},
                                   {"udp", false}}}});
    Json& rules = arrayMember(objectMember(configuration, "routing"), "rules");
    // The core takes the first rule that matches. Behind a broad rule, this one would lose the
    // API's connections to an ordinary outbound.
    rules.insert(rules.begin(),
                 Json{{"type", "field"}, {"inboundTag", Json::array({tag})}, {"outboundTag", tag}});
    return configuration;
}

std::vector<Endpoint> listenEndpoints(const Json& configuration) {
    std::vector<Endpoint> endpoints;
    const auto inbounds = configuration.find("inbounds");
    if (inbounds == configuration.end() || !inbounds->is_array()) {
        return endpoints;
    }
    for (const auto& inbound : *inbounds) {
        if (!inbound.is_object()) {
            continue;
        }
        if (const auto port = portOf(inbound)) {
            const auto listen = listenOf(inbound);
            endpoints.push_back({listen.empty() ? "0.0.0.0" : listen, *port});
        }
    }
    return endpoints;
}

Json withInboundCredentials(Json configuration, const std::string& user,
                            const std::string& password) {
    for (auto& inbound : arrayMember(configuration, "inbounds")) {
        if (!inbound.is_object()) {
            continue;
        }
        const auto protocol = protocolOf(inbound);
        if (protocol != "socks" && protocol != "http") {
            continue;
        }
        Json& settings = objectMember(inbound, "settings");
        if (protocol == "socks") {
            settings["auth"] = "password";
            // An absent listen address is not loopback either, so UDP goes off there too. On a
            // loopback inbound the "udp" setting stays as it was given.
            if (!isLoopback(listenOf(inbound))) {
                settings["udp"] = false;
            }
        }
        // The whole list is replaced, not extended, so accounts the configuration brought along
        // are no longer admitted.
        settings["accounts"] = Json::array({Json{{"user", user}, {"pass", password}}});
    }
    return configuration;
}

Json withoutMissingDataFiles(Json configuration, const QString& dataDirectory, int& dropped) {
    // Set before the early returns, so that a configuration without routing rules reports 0 and
    // not what the caller's variable held.
    dropped = 0;
    const auto routing = configuration.find("routing");
    if (routing == configuration.end() || !routing->is_object()) {
        return configuration;
    }
    const auto rules = routing->find("rules");
    if (rules == routing->end() || !rules->is_array()) {
        return configuration;
    }
    const QDir folder(dataDirectory);
    Json kept = Json::array();
    for (auto& rule : *rules) {
        bool emptied = false;
        for (const char* field : {"domain", "ip"}) {
            // A rule that is not an object gets end() here and is skipped by the next test, so it
            // is kept unchanged.
            const auto list = rule.is_object() ? rule.find(field) : rule.end();
            if (!rule.is_object() || list == rule.end() || !list->is_array()) {
                continue;
            }
            const auto before = list->size();
            list->erase(
                std::remove_if(list->begin(), list->end(),
                               [&](const Json& entry) { return namesMissingFile(entry, folder); }),
                list->end());
            dropped += int(before - list->size());
            // A list emptied here takes the whole rule with it, even when the other list still has
            // entries: without that condition the rule would match more than it was written for.
            // With "domain" holding a missing file and "example.com", `dropped` grows by 1 and the
            // rule stays; with "ip" holding just the missing file, it grows by 1 and the rule
            // goes. A list that was empty from the start does not count.
            emptied = emptied || (before > 0 && list->empty());
        }
        if (!emptied) {
            kept.push_back(std::move(rule));
        }
    }
    *rules = std::move(kept);
    return configuration;
}

Json withoutFakeDns(Json configuration) {
    // The address pool goes first, whether or not the configuration has DNS servers to filter.
    configuration.erase("fakedns");
    const auto dns = configuration.find("dns");
    if (dns == configuration.end() || !dns->is_object()) {
        return configuration;
    }
    const auto servers = dns->find("servers");
    if (servers == dns->end() || !servers->is_array()) {
        return configuration;
    }
    servers->erase(std::remove_if(servers->begin(), servers->end(),
                                  [](const Json& server) {
                                      // A DNS server is given either as a bare text or as an
                                      // object with an "address"; the pointer settles on whichever
                                      // holds the address, so one comparison serves both. An
                                      // object without an address is kept.
                                      const Json* address = &server;
                                      if (server.is_object()) {
                                          const auto it = server.find("address");
                                          if (it == server.end()) {
                                              return false;
                                          }
                                          address = &*it;
                                      }
                                      return address->is_string() &&
                                             address->get<std::string>() == "fakedns";
                                  }),
                   servers->end());
    return configuration;
}

Json forMeasurement(Json configuration, int socksPort) {
    const std::string inboundTag(measurementInboundTag);
    // Needs the first outbound that parse guarantees. The other outbounds are left in place,
    // because the first may dial through one of them.
    Json& first = configuration["outbounds"].front();
    // A routing rule names its outbound by tag, so an outbound without a usable one gets a tag
    // here.
    if (!firstOutboundTag(configuration)) {
        first["tag"] = "host-measured";
    }
    const auto outboundTag = first["tag"].get<std::string>();
    // Replacing the list, not adding to it, keeps the configuration's own ports closed, so a
    // measurement can run beside a session that already listens on them.
    configuration["inbounds"] = Json::array({Json{{"tag", inboundTag},
                                                  {"listen", std::string(loopback)},
                                                  {"port", socksPort},
                                                  {"protocol", "socks"},
                                                  {"settings", Json{{"auth", "noauth"}}}}});
    configuration["routing"] =
        Json{{"domainStrategy", "AsIs"},
             {"rules", Json::array({Json{{"type", "field"},
                                         {"inboundTag", Json::array({inboundTag})},
                                         {"outboundTag", outboundTag}}})}};
    return configuration;
}

std::string measurementKey(const Json& configuration) {
    // Works on a copy, since the tag of the first outbound has to go before the rest is turned
    // into text.
    Json key = configuration;
    key.erase("inbounds");
    key.erase("routing");
    key["outbounds"].front().erase("tag");
    return key.dump();
}

std::optional<std::string> sharedMeasurementPart(const Json& configuration) {
    const Json& first = configuration.at("outbounds").front();
    const auto stream = first.find("streamSettings");
    // An outbound can name another one in two places: "proxySettings", or "dialerProxy" under
    // streamSettings.sockopt. The mere presence of the member decides, whatever its value; the
    // type tests come first because contains and at need objects on the way down.
    const bool dialsThroughAnother =
        first.contains("proxySettings") ||
        (stream != first.end() && stream->is_object() && stream->contains("sockopt") &&
         stream->at("sockopt").is_object() && stream->at("sockopt").contains("dialerProxy"));
    if (dialsThroughAnother) {
        return std::nullopt;
    }
    Json shared = configuration;
    for (const char* key : {"inbounds", "outbounds", "routing"}) {
        shared.erase(key);
    }
    return shared.dump();
}

Json forMeasurements(const std::vector<std::pair<Json, int>>& configurationsAndPorts) {
    // The list must not be empty, as front() is called without a test.
    Json configuration = configurationsAndPorts.front().first;
    Json inbounds = Json::array();
    Json outbounds = Json::array();
    Json rules = Json::array();
    for (std::size_t i = 0; i < configurationsAndPorts.size(); ++i) {
        const auto& [each, port] = configurationsAndPorts[i];
        // The index ties the parts together: the second pair, with port 10002, gives the inbound
        // "host-measurement-1" on 10002 and a rule that leads it to "host-measured-1".
        const std::string inboundTag = std::string(measurementInboundTag) + "-" + std::to_string(i);
        const std::string outboundTag = "host-measured-" + std::to_string(i);
        inbounds.push_back(Json{{"tag", inboundTag},
                                {"listen", std::string(loopback)},
                                {"port", port},
                                {"protocol", "socks"},
                                {"settings", Json{{"auth", "noauth"}}}});
        Json outbound = each.at("outbounds").front();
        // Configurations from different sources may use the same tag for their first outbound, so
        // each copy gets a tag of its own; otherwise the rules could not tell them apart.
        outbound["tag"] = outboundTag;
        outbounds.push_back(std::move(outbound));
        rules.push_back(Json{{"type", "field"},
                             {"inboundTag", Json::array({inboundTag})},
                             {"outboundTag", outboundTag}});
    }
    configuration["inbounds"] = std::move(inbounds);
    configuration["outbounds"] = std::move(outbounds);
    configuration["routing"] = Json{{"domainStrategy", "AsIs"}, {"rules", std::move(rules)}};
    return configuration;
}

}  // namespace CoreConfiguration
