/*
 * Builds a fixed list of proxy configurations and turns each one into the JSON text that the tests
 * compare or run. The list is made once, on first use, from two helpers that supply common VLESS
 * and VMess fields and from maps written out by hand. For each case the specification goes to a
 * VpnConfig, then the settings and country rules, then the optional bypass addresses, then the log
 * level, and the finished text comes out last. The golden helpers tie a case to its stored file by
 * name alone, so a name is also a key.
 */
#include "core_config_cases.h"

#include <fstream>
#include <sstream>

#include "base/json/strict_json.h"
#include "core/utils/share_link/vpn_config.h"
#include "support/test_paths.h"

namespace {

// One fixed id serves the VLESS and VMess cases, because a random one would change the built text
// on each run and no golden file could match it.
const std::string uuid = "a3482e88-686a-4a58-8126-99c9df64b7bf";

GeoCountryRules countryRules() {
    GeoCountryRules rules;
    // The selections mix the three rule types with both geo types. "id-gone" has no entry in
    // geoDatsById below, so it covers a selection whose data can no longer be found.
    rules.selections = {{"id-1", RuleType::countryBypass}, {"id-2", RuleType::countryBlock},
                        {"id-3", RuleType::countryProxy},  {"id-4", RuleType::countryBypass},
                        {"id-5", RuleType::countryBlock},  {"id-gone", RuleType::countryProxy}};
    // Keyed by the ids used in the selections: "id-1" together with its selection means bypassing
    // the IP list "IR". The country types differ in letter case on purpose of coverage, "IR"
    // beside "us", and "category-ads-all" is a list that is no country at all.
    rules.geoDatsById = {
        {"id-1", GeoDat{.geoType = GeoType::ip, .countryType = "IR"}},
        {"id-2", GeoDat{.geoType = GeoType::site, .countryType = "category-ads-all"}},
        {"id-3", GeoDat{.geoType = GeoType::ip, .countryType = "us"}},
        {"id-4", GeoDat{.geoType = GeoType::site, .countryType = "cn"}},
        {"id-5", GeoDat{.geoType = GeoType::ip, .countryType = "ru"}}};
    return rules;
}

// Starts from a complete VLESS server and lays the given entries over it, so a case names just
// what sets it apart.
SpecificationMap vless(std::initializer_list<SpecificationMap::Entry> transport) {
    SpecificationMap map{{"address", "vless.example.com"},
                         {"port", "443"},
                         {"id", uuid},
                         {"ps", "VLESS"},
                         {"encryption", "none"}};
    // Applied after the base entries so that a case can replace one of them: vless_encryption_zero
    // passes "encryption" as "zero" in place of "none".
    for (const auto& [key, value] : transport) {
        map.set(key, value);
    }
    // Set last, so an entry in the argument cannot leave the map with a protocol other than the
    // helper's.
    map.set("protocol", "vless");
    return map;
}

// Works like vless, with "alterId" in place of "encryption" and its own address and port, so
// output from the two helpers is easy to tell apart.
SpecificationMap vmess(std::initializer_list<SpecificationMap::Entry> transport) {
    SpecificationMap map{{"address", "vmess.example.com"},
                         {"port", "8443"},
                         {"id", uuid},
                         {"alterId", "0"},
                         {"ps", "VMess"}};
    for (const auto& [key, value] : transport) {
        map.set(key, value);
    }
    map.set("protocol", "vmess");
    return map;
}

std::vector<CoreConfigCase> makeCases() {
    // Cases that change settings do so through copyWith on this constant, so no case can affect
    // the starting point of a later one.
    const SettingsState defaults;
    std::vector<CoreConfigCase> cases;
    // A case that leaves out logLevel and coreSupport gets info and full from the struct. "flow"
    // is present but empty here, which is a different input from a missing key.
    cases.push_back({
        .name = "vless_ws_tls_default",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"},
                                {"path", "/ws"},
                                {"host", "cdn.example.com"},
                                {"settingsSecurity", "tls"},
                                {"serverName", "vless.example.com"},
                                {"alpn", "h2,http/1.1"},
                                {"flow", ""}}),
        .settings = defaults,
    });
    cases.push_back({
        .name = "vmess_tcp_http_header",
        .protocol = VPNProtocol::vmess,
        .specification = vmess({{"network", "tcp"},
                                {"type", "http"},
                                {"path", "/"},
                                {"host", "www.example.com"},
                                {"usersSecurity", "aes-128-gcm"}}),
        .settings = defaults,
    });
    // The generic keys change their role with the network: "type" is "http" for tcp above,
    // "wechat-video" here and "srtp" for quic below, and "path" holds a seed here rather than a
    // URL path.
    cases.push_back({
        .name = "vmess_kcp",
        .protocol = VPNProtocol::vmess,
        .specification = vmess({{"network", "kcp"}, {"type", "wechat-video"}, {"path", "seed"}}),
        .settings = defaults,
    });
    // For quic, "host" carries a cipher name and "path" a key, so neither may be treated as a web
    // host or path.
    cases.push_back({
        .name = "vmess_quic",
        .protocol = VPNProtocol::vmess,
        .specification = vmess(
            {{"network", "quic"}, {"type", "srtp"}, {"host", "aes-128-gcm"}, {"path", "quic-key"}}),
        .settings = defaults,
    });
    // Neither "network" nor "settingsSecurity" is given. The end-to-end test with the same gap
    // talks to a TLS server, so the builder has to fill in TLS for Trojan by itself.
    cases.push_back({
        .name = "trojan_without_security",
        .protocol = VPNProtocol::trojan,
        .specification = {{"address", "trojan.example.com"},
                          {"port", "443"},
                          {"password", "trojan-secret"},
                          {"ps", "Trojan"},
                          {"serverName", "trojan.example.com"},
                          {"protocol", "trojan"}},
        .settings = defaults,
    });
    // Maps written by hand must hold "protocol" themselves, in agreement with the enum field,
    // because no helper adds it here.
    cases.push_back({
        .name = "shadowsocks",
        .protocol = VPNProtocol::shadowsocks,
        .specification = {{"address", "203.0.113.10"},
                          {"port", "8388"},
                          {"method", "aes-256-gcm"},
                          {"password", "ss-secret"},
                          {"ps", "SS"},
                          {"protocol", "shadowsocks"}},
        .settings = defaults,
    });
    cases.push_back({
        .name = "socks_with_credentials",
        .protocol = VPNProtocol::socks,
        .specification = {{"address", "203.0.113.11"},
                          {"port", "1080"},
                          {"ps", "SOCKS"},
                          {"user", "someone"},
                          {"password", "socks-secret"},
                          {"protocol", "socks"}},
        .settings = defaults,
    });
    // The mux counts are numbers while the ports in the settings are text. All three mux options
    // are set along with the switch, so the golden file pins where each one ends up.
    cases.push_back({
        .name = "mux_on_with_quic_choice",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "tcp"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.mux = true,
                                       .muxTcpConnection = 16,
                                       .muxXudpConnection = 4,
                                       .muxQuicTunnel = QUICMuxTunnel::allow}),
        // The core multiplexes, but knows no XUDP settings.
        .coreSupport = CoreSupport::ignored,
    });
    // Server and port are given as two separate settings here; the next case puts both into the
    // server text and leaves remoteDnsPort at its default.
    cases.push_back({
        .name = "local_dns",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.remoteDnsServer = "8.8.8.8",
                                       .remoteDnsPort = "53",
                                       .localDNS = true,
                                       .localDnsPort = "5353"}),
    });
    cases.push_back({
        // The core reads a server with its port only as an object of the two.
        .name = "local_dns_server_with_port",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith(
            {.remoteDnsServer = "8.8.8.8:53", .localDNS = true, .localDnsPort = "5353"}),
    });
    cases.push_back({
        // A domestic server by name (or none) cannot be matched by address: no rule for it.
        .name = "route_ir_domestic_dns_by_name",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.route = "ir", .domesticDnsServer = "dns.example.ir"}),
    });
    // The empty text is passed explicitly, so this covers a cleared setting and not an untouched
    // one. It also pairs the missing address with route "cn", where the case above uses "ir".
    cases.push_back({
        .name = "route_cn_domestic_dns_empty",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.route = "cn", .domesticDnsServer = ""}),
    });
    cases.push_back({
        .name = "local_dns_fake_dns",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.localDNS = true, .fakeDNS = true}),
        // No fake DNS there: the pool is not read, and "fakedns" is taken for a server's name.
        .coreSupport = CoreSupport::ignored,
    });
    cases.push_back({
        .name = "routing_everything_route_cn",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({
            .route = "cn",
            .remoteDnsServer = "dns.example.net",
            .remoteDnsPort = "053",
            .domainStrategy = DomainStrategy::asIS,
            .routingProxyRule = true,
            .proxyRoutingRules = SettingsState::TextList{"domain:proxied.example",
                                                         "198.51.100.0/24", "2001:db8::/32"},
            .bypassRoutingRules = SettingsState::TextList{"10.0.0.0/8", "bank.example"},
            .blockRoutingRules =
                SettingsState::TextList{"geoip:cn", "999.1.1.1", "tracker.example", "1.2.3.4:80"},
            .predefinedRules = PredefinedRules::globalDirect,
            .adsBlocker = true,
        }),
        .countryRules = countryRules(),
    });
    // The block list and country rules are filled in although the switch is off. Left empty, they
    // could not show that the switch is what keeps them out of the result.
    cases.push_back({
        .name = "routing_route_ir_bypassing_lan",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.route = "ir",
                                       .domainStrategy = DomainStrategy::ipOnDemand,
                                       .routingProxyRule = false,
                                       .blockRoutingRules = SettingsState::TextList{"x.example"},
                                       .predefinedRules = PredefinedRules::bypassingLAN}),
        // Not applied: custom rules are off.
        .countryRules = countryRules(),
    });
    // The one case with bypass addresses, so it alone takes the extra step in buildConfiguration.
    // The list holds an IPv4 address, a domain, an IPv6 address and a text that is none of these.
    // It is also the one case with a log level other than info.
    cases.push_back({
        .name = "bypass_addresses",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "ws"}, {"settingsSecurity", "tls"}}),
        .settings = defaults,
        .bypassAddresses = {"203.0.113.7", "example.org", "2001:db8::7", "not an address"},
        .logLevel = V2Ray::LogLevel::none,
    });
    // "ignored" still means accepted: the core test expects success for it just as for full, so
    // the marker records a feature with no effect and does not alter the check.
    cases.push_back({
        .name = "tls_fragment",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "tcp"}, {"settingsSecurity", "tls"}}),
        .settings = defaults.copyWith({.tlsFragment = true}),
        // The freedom outbound has no fragment settings there.
        .coreSupport = CoreSupport::ignored,
    });
    cases.push_back({
        .name = "vless_reality",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "tcp"},
                                {"settingsSecurity", "reality"},
                                {"serverName", "www.example.com"},
                                {"publicKey", "cHVibGljLWtleQ"},
                                {"shortId", "6ba85179e30d4fc2"},
                                {"spiderX", "/"},
                                {"flow", "xtls-rprx-vision"}}),
        .settings = defaults,
        // Unknown security there means none: the connection would go out without encryption.
        .coreSupport = CoreSupport::ignored,
    });
    // A refused case needs both fields. The core test looks for coreRefusal anywhere inside the
    // core's output, so a fragment of the message is enough, but an empty text would match any
    // output. The raw string keeps the quotes of the message readable.
    cases.push_back({
        .name = "vless_encryption_zero",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"encryption", "zero"}}),
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = R"(please add/set "encryption":"none" for every user)",
    });
    // For grpc, "path" holds a service name and "type" the mode "multi".
    cases.push_back({
        .name = "vless_grpc",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "grpc"},
                                {"path", "service"},
                                {"type", "multi"},
                                {"settingsSecurity", "tls"}}),
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown transport protocol: grpc",
    });
    // The refusal names xhttp although the specification says h2, so the case also proves that the
    // builder writes h2 as xhttp. The value of "extra" is itself JSON text inside a string.
    cases.push_back({
        .name = "vless_h2_as_xhttp",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "h2"},
                                {"path", "/x"},
                                {"host", "h.example.com"},
                                {"extra", R"({"xPaddingBytes":"100-1000"})"},
                                {"settingsSecurity", "tls"}}),
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown transport protocol: xhttp",
    });
    // No path or host is given, so the golden file fixes what the builder writes for this
    // transport when both are missing.
    cases.push_back({
        .name = "vless_httpupgrade",
        .protocol = VPNProtocol::vless,
        .specification = vless({{"network", "httpupgrade"}, {"settingsSecurity", "tls"}}),
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown transport protocol: httpupgrade",
    });
    // The same protocol as the shadowsocks case and the same port, but the method is unknown to
    // the core. "ps" is left out too, so a nameless server is covered.
    cases.push_back({
        .name = "shadowsocks_2022",
        .protocol = VPNProtocol::shadowsocks,
        .specification = {{"address", "203.0.113.10"},
                          {"port", "8388"},
                          {"method", "2022-blake3-aes-128-gcm"},
                          {"password", "AAAAAAAAAAAAAAAAAAAAAA=="},
                          {"protocol", "shadowsocks"}},
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown cipher method: 2022-blake3-aes-128-gcm",
    });
    // Here the core stumbles over the outbound protocol itself, not over a transport or a cipher
    // as in the cases above.
    cases.push_back({
        .name = "ssh",
        .protocol = VPNProtocol::ssh,
        .specification = {{"address", "203.0.113.12"},
                          {"port", "22"},
                          {"user", "root"},
                          {"password", "ssh-secret"},
                          {"ps", "SSH"},
                          {"protocol", "ssh"}},
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown config id: ssh",
    });
    // Several values are deliberately incomplete: the third part of "reserved" is not a number,
    // "size" lacks a numeric lower end and "delay" lacks an upper end, while "count" is a whole
    // range from 5 to 10. "localAddress" joins an IPv4 and an IPv6 prefix with a comma. The golden
    // file fixes how the builder treats each of them.
    cases.push_back({
        .name = "wireguard",
        .protocol = VPNProtocol::wireguard,
        .specification = {{"address", "203.0.113.13"},
                          {"port", "51820"},
                          {"secretKey", "c2EagyO6ZUrhjF=="},
                          {"ps", "WG"},
                          {"localAddress", "10.0.0.2/32,fd00::2/128"},
                          {"reserved", "1,2,x"},
                          {"publicKey", "cHVibGljLWtleQ=="},
                          {"mtu", "1420"},
                          {"presharedKey", "cHJlc2hhcmVk"},
                          {"count", "5-10"},
                          {"size", "x-100"},
                          {"delay", "10-"},
                          {"mode", "quic"},
                          {"protocol", "wireguard"}},
        .settings = defaults,
        .coreSupport = CoreSupport::refused,
        .coreRefusal = "unknown config id: wireguard",
    });
    return cases;
}

}  // namespace

// The local static is filled on the first call and lives until the program ends, so callers may
// keep references to cases. Building it that late also means the uuid constant above is ready when
// a test body calls this.
const std::vector<CoreConfigCase>& coreConfigCases() {
    static const std::vector<CoreConfigCase> cases = makeCases();
    return cases;
}

std::string buildConfiguration(const CoreConfigCase& testCase) {
    // Address and port are taken out of the specification for the constructor, which also receives
    // the whole map, so the two sources cannot disagree.
    VpnConfig config(testCase.specification.value("address"), testCase.specification.value("port"),
                     testCase.protocol, testCase.specification);
    config.prepare(testCase.settings, testCase.countryRules);
    // Skipped for an empty list, so the other cases show the routing as prepare leaves it. The
    // call adds to that routing and therefore has to follow prepare.
    if (!testCase.bypassAddresses.empty()) {
        config.addVpnAddressesRuleToRouting(testCase.bypassAddresses);
    }
    config.initializeConfig(testCase.logLevel);
    return config.configString();
}

// The name becomes the file name, so it must be unique and valid in a path. Two cases with one
// name would share a file, and in write mode the later one would overwrite the earlier.
std::string goldenPath(const CoreConfigCase& testCase) {
    return testDataPath(u"/coreconfig/").toStdString() + testCase.name + ".json";
}

std::string readGolden(const CoreConfigCase& testCase) {
    // Opening a missing file does not throw; the stream then yields no text and the parse below
    // has nothing to read.
    std::ifstream file(goldenPath(testCase));
    std::stringstream text;
    text << file.rdbuf();
    // Parsing and dumping again removes the indentation of the stored file, so it can be compared
    // with the builder's compact text. With exceptions switched off, a missing or broken file
    // gives a discarded value whose dump matches no configuration, so the test reports a mismatch
    // for that case and goes on to the next.
    return Json::parse(text.str(), nullptr, false).dump();
}
