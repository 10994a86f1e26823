/*
 * Turns a developer's JSON file into a core configuration in two steps: read() checks and copies
 * the six texts, and testTunnelConfiguration() places them in a fixed template and returns it as
 * text. Only the first step touches the disk; the second takes the texts as they are.
 */
#include "feature/developer/test_tunnel.h"

#include <QFile>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

TestTunnelSettings TestTunnelSettings::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError("No test tunnel configuration: " + std::string(fileName));
    }
    // The view handed to the parser borrows this buffer, so it has to stay alive until
    // parseObject() returns.
    const QByteArray bytes = file.readAll();
    const Json object = StrictJson::parseObject(std::string_view(bytes.data(), bytes.size()));
    // Initialisers run in the order written, so with several bad keys the first one listed here is
    // the one that throws.
    return TestTunnelSettings{
        .server = StrictJson::requireString(object, "server"),
        .user = StrictJson::requireString(object, "user"),
        .password = StrictJson::requireString(object, "password"),
        .hostsDomain = StrictJson::requireString(object, "hostsDomain"),
        .hostsTarget = StrictJson::requireString(object, "hostsTarget"),
        .dnsServer = StrictJson::requireString(object, "dnsServer"),
    };
}

std::string testTunnelConfiguration(const TestTunnelSettings& settings) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object;
    // Json::array keeps the other lists arrays even when they hold one element or none. The first
    // outbound takes traffic that no rule matches, so "proxy" has to stay ahead of "direct" and
    // "block". The one rule sends queries to the DNS server on port 53 through it as well.
    const Json configuration = {
        {"dns",
         {{"hosts", {{settings.hostsDomain, settings.hostsTarget}}},
          {"servers", Json::array({settings.dnsServer})}}},
        {"inbounds",
         Json::array({{{"listen", "127.0.0.1"},
                       {"port", 10810},
                       {"protocol", "socks"},
                       {"settings", {{"auth", "noauth"}, {"udp", true}, {"userLevel", 8}}},
                       {"sniffing", {{"destOverride", Json::array()}, {"enabled", false}}},
                       {"tag", "socks"}},
                      {{"listen", "127.0.0.1"},
                       {"port", 10811},
                       {"protocol", "http"},
                       {"settings", {{"userLevel", 8}}},
                       {"tag", "http"}}})},
        {"log", {{"loglevel", "warning"}}},
        {"outbounds",
         Json::array({{{"mux", {{"concurrency", 8}, {"enabled", false}}},
                       {"protocol", "ssh"},
                       {"settings",
                        {{"address", settings.server},
                         {"password", settings.password},
                         {"port", 22},
                         {"user", settings.user}}},
                       {"streamSettings", Json::object()},
                       {"tag", "proxy"}},
                      {{"protocol", "freedom"}, {"settings", Json::object()}, {"tag", "direct"}},
                      {{"protocol", "blackhole"},
                       {"settings", {{"response", {{"type", "http"}}}}},
                       {"tag", "block"}}})},
        {"routing",
         {{"domainMatcher", "mph"},
          {"domainStrategy", "IPIfNonMatch"},
          {"rules", Json::array({{{"ip", Json::array({settings.dnsServer})},
                                  {"outboundTag", "proxy"},
                                  {"port", "53"},
                                  {"type", "field"}}})}}},
    };
    return configuration.dump();
}
