/*
 * Checks how the builder turns a link's key-value map and the user's settings into the JSON
 * configuration of the core. Most tests run one preparation step on a fresh builder and compare
 * the dumped JSON as text, so the order of keys and the absence of optional ones count as much as
 * the values. The steps share state inside the builder: prepare() sets mux, routing and DNS once,
 * initializeConfig() needs the routing, and configString() needs the config. Other tests cover the
 * failures, whose messages name the key or setting concerned, and what must stay unchanged after
 * them.
 */
#include "core/utils/core_config/core_config_builder.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/utils/integer_text.h"
#include "support/log_capture.h"

using namespace V2Ray;

namespace {

const std::string uuid = "a3482e88-686a-4a58-8126-99c9df64b7bf";

// Gives the smallest map that VLESS accepts, so a test lists only the entries it is about. The
// extra entries are set after the three basic ones.
SpecificationMap vlessMap(std::initializer_list<SpecificationMap::Entry> extra = {}) {
    SpecificationMap map{{"address", "example.com"}, {"port", "443"}, {"id", uuid}};
    for (const auto& [key, value] : extra) {
        map.set(key, value);
    }
    return map;
}

// The proxy outbound of the import check (no settings).
Json proxyOutbound(VPNProtocol protocol, SpecificationMap specification) {
    CoreConfigBuilder builder;
    // prepareOutbound() takes the map by reference because it may write to it, as it does for
    // Trojan. The map here is the helper's own copy, so such a change does not reach the caller.
    // The proxy outbound is the first in the list, hence front() below.
    builder.prepareOutbound(specification, protocol);
    return toJson(builder.outbounds().front());
}

// Every row of the transport and security tables runs through VLESS, which gets stream settings
// even when the link names no network.
std::string streamSettings(std::initializer_list<SpecificationMap::Entry> extra) {
    return proxyOutbound(VPNProtocol::vless, vlessMap(extra))["streamSettings"].dump();
}

Routing routingOf(const SettingsState& settings, const GeoCountryRules& rules = {}) {
    CoreConfigBuilder builder;
    builder.prepareRouting(settings, rules);
    // Returned by value, since the builder that holds the routing ends with this function.
    return *builder.routing();
}

std::string rulesJson(const Routing& routing) {
    return toJsonValue(routing.rules).dump();
}

// Runs the action and requires an AppError with exactly this kind and message. An action that
// returns normally is reported as a failure, and an exception of another type is not caught here,
// so it fails the calling test. If a secret is given, the message must not contain it.
void expectError(const std::function<void()>& action, const std::string& kind,
                 const std::string& message, const std::string& secret = {}) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), kind) << message;
        EXPECT_EQ(std::string(error.what()), message);
        if (!secret.empty()) {
            EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
        }
    }
}

}  // namespace

// The outbounds come in a fixed order: proxy, direct, block, and then the fragment one if the
// settings ask for it. Without settings there are three, and prepareMux() need not have run.
TEST(CoreConfigBuilder, ImportCheckBuildsTheOutboundsWithTheDefaultMuxAndNoFragment) {
    SpecificationMap specification = vlessMap();
    CoreConfigBuilder builder;
    builder.prepareOutbound(specification, VPNProtocol::vless);
    ASSERT_EQ(builder.outbounds().size(), 3u);
    // The default mux goes into the outbound alone; the builder's own value, which can be set only
    // once, stays unset.
    EXPECT_FALSE(builder.isMuxInitialized());
    EXPECT_EQ(toJson(*builder.outbounds()[0].mux).dump(),
              R"({"concurrency":8,"enabled":false,"xudpConcurrency":0,"xudpProxyUDP443":""})");
    EXPECT_EQ(
        toJsonValue(std::vector(builder.outbounds().begin() + 1, builder.outbounds().end())).dump(),
        R"([{"protocol":"freedom","tag":"direct","settings":{}},)"
        R"({"protocol":"blackhole","tag":"block","settings":{"response":{"type":"http"}}}])");

    SpecificationMap again = vlessMap();
    CoreConfigBuilder withFragment;
    const SettingsState settings = SettingsState().copyWith({.tlsFragment = true});
    // Must come before prepareOutbound(), which copies the mux prepared here into the proxy
    // outbound.
    withFragment.prepareMux(settings);
    withFragment.prepareOutbound(again, VPNProtocol::vless, &settings);
    ASSERT_EQ(withFragment.outbounds().size(), 4u);
    EXPECT_EQ(withFragment.outbounds()[3].tag, "fragment");
    // -1 is what prepareMux() gives while mux is off. The default used without settings would be
    // 8, so this shows that the prepared value was taken.
    EXPECT_EQ(withFragment.outbounds()[0].mux->concurrency, -1);
}

TEST(CoreConfigBuilder, TrojanWithoutSecurityIsStoredWithTls) {
    SpecificationMap specification{{"address", "t.example"}, {"port", "443"}, {"password", "p"}};
    CoreConfigBuilder builder;
    builder.prepareOutbound(specification, VPNProtocol::trojan);
    // The default is written back into the caller's map as well as into the outbound, so whoever
    // stores the map afterwards stores "tls" with it.
    EXPECT_EQ(specification.value("settingsSecurity"), "tls");
    EXPECT_EQ(builder.outbounds().front().streamSettings->security, TLSType::tls);

    // A security the user chose stays, even none.
    SpecificationMap plain{{"address", "t.example"}, {"port", "443"}, {"settingsSecurity", "none"}};
    CoreConfigBuilder other;
    other.prepareOutbound(plain, VPNProtocol::trojan);
    EXPECT_EQ(plain.value("settingsSecurity"), "none");
    EXPECT_EQ(other.outbounds().front().streamSettings->security, TLSType::none);
}

// Several names lead to one transport: "raw" to tcp, "mkcp" to kcp, and "h2", "http", "h3" and
// "splithttp" to xhttp. A missing or unknown name falls back to tcp instead of failing.
TEST(CoreConfigBuilder, NetworkMappingTable) {
    // The link's generic keys change meaning with the transport: "type" is the mode for xhttp and
    // grpc but the header type for tcp, kcp and quic, and quic takes "host" as security and "path"
    // as key. Unknown types are not passed on: xhttp writes an empty mode and kcp the header
    // "none". "h2" without a type gets "stream-one". An "extra" that is not JSON is left out. For
    // tcp it is the path that brings in the request object; a host without a path adds nothing,
    // while both together add the full headers.
    struct Case {
        // An initializer_list does not own its entries. They live as long as the array here
        // because its rows are braced in place; copying the rows into a container that outlives
        // the array would leave the lists dangling.
        std::initializer_list<SpecificationMap::Entry> entries;
        std::string stream;
    } cases[] = {
        {{}, R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"none"}}})"},
        {{{"network", "raw"}},
         R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"none"}}})"},
        {{{"network", "no-such-transport"}},
         R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"none"}}})"},
        {{{"network", "h2"}, {"path", "/p"}},
         R"({"network":"xhttp","security":"","xhttpSettings":{"host":"","path":"/p","mode":"stream-one"}})"},
        {{{"network", "http"}, {"type", "packet-up"}},
         R"({"network":"xhttp","security":"","xhttpSettings":{"host":"","path":"","mode":"packet-up"}})"},
        {{{"network", "h3"}, {"type", "bogus"}},
         R"({"network":"xhttp","security":"","xhttpSettings":{"host":"","path":"","mode":""}})"},
        {{{"network", "splithttp"}, {"extra", "not json"}},
         R"({"network":"xhttp","security":"","xhttpSettings":{"host":"","path":"","mode":""}})"},
        {{{"network", "xhttp"}, {"type", "stream-up"}, {"extra", R"({"a":1})"}},
         R"({"network":"xhttp","security":"","xhttpSettings":{"host":"","path":"","mode":"stream-up","extra":{"a":1}}})"},
        {{{"network", "ws"}, {"host", "h"}, {"path", "/w"}},
         R"({"network":"ws","security":"","wsSettings":{"headers":{"Host":"h"},"path":"/w"}})"},
        {{{"network", "ws"}},
         R"({"network":"ws","security":"","wsSettings":{"headers":{"Host":""},"path":""}})"},
        {{{"network", "grpc"}, {"type", "multi"}, {"path", "svc"}},
         R"({"network":"grpc","security":"","grpcSettings":{"multiMode":true,"serviceName":"svc"}})"},
        {{{"network", "grpc"}, {"type", "gun"}},
         R"({"network":"grpc","security":"","grpcSettings":{"multiMode":false,"serviceName":""}})"},
        {{{"network", "mkcp"}, {"type", "bogus"}},
         R"({"network":"kcp","security":"","kcpSettings":{"congestion":false,"downlinkCapacity":100,)"
         R"("header":{"type":"none"},"mtu":1350,"readBufferSize":1,"tti":50,)"
         R"("uplinkCapacity":12,"writeBufferSize":1}})"},
        {{{"network", "quic"}, {"type", "wechat-video"}, {"host", "none"}, {"path", "k"}},
         R"({"network":"quic","security":"","quicSettings":{"header":{"type":"wechat-video"},"key":"k","security":"none"}})"},
        {{{"network", "httpupgrade"}}, R"({"network":"httpupgrade","security":""})"},
        {{{"network", "tcp"}, {"type", "http"}, {"path", "/a"}},
         R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"http","request":)"
         R"({"method":"GET","path":["/a"],"version":"1.1"}}}})"},
        {{{"network", "tcp"}, {"type", "none"}, {"path", "/a"}, {"host", "h.example"}},
         R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"none","request":)"
         R"({"method":"GET","path":["/a"],"version":"1.1","headers":{"Connection":["keep-alive"],)"
         R"("Host":["h.example"],"Pragma":"no-cache","Accept-Encoding":["gzip, deflate"],)"
         R"("User-Agent":["Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) )"
         R"(Chrome/53.0.2785.143 Safari/537.36","Mozilla/5.0 (iPhone; CPU iPhone OS 10_0_2 like Mac OS X) )"
         R"(AppleWebKit/601.1 (KHTML, like Gecko) CriOS/53.0.2785.109 Mobile/14A456 Safari/601.1.46"]}}}}})"},
        {{{"network", "tcp"}, {"type", "http"}, {"host", "h.example"}},
         R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"http"}}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamSettings(c.entries), c.stream);
    }
}

TEST(CoreConfigBuilder, SecuritySettings) {
    // An absent key and an empty one can differ. Without "serverName" the TLS settings take the
    // host, "h.example", but an empty "serverName" stays empty. An empty "alpn" is left out
    // altogether, and an empty fingerprint becomes "chrome" for reality. "skipCertVerify" is
    // written for TLS only. The flags compare case-sensitively, so "TRUE" counts as false.
    struct Case {
        std::initializer_list<SpecificationMap::Entry> entries;
        std::string security;
    } cases[] = {
        {{{"settingsSecurity", "tls"},
          {"host", "h.example"},
          {"allowInsecure", "TRUE"},
          {"skipCertVerify", "true"},
          {"alpn", ""}},
         R"({"allowInsecure":false,"fingerprint":"","publicKey":"","serverName":"h.example",)"
         R"("shortId":"","show":false,"spiderX":"","skipCertVerify":true})"},
        {{{"settingsSecurity", "tls"},
          {"host", "h.example"},
          {"serverName", ""},
          {"allowInsecure", "true"},
          {"alpn", "h2, http/1.1"}},
         R"({"allowInsecure":true,"fingerprint":"","publicKey":"","serverName":"",)"
         R"("shortId":"","show":false,"spiderX":"","skipCertVerify":false,"alpn":["h2"," http/1.1"]})"},
        {{{"settingsSecurity", "reality"}, {"serverName", "s.example"}, {"fingerprint", ""}},
         R"({"allowInsecure":false,"fingerprint":"chrome","publicKey":"","serverName":"s.example",)"
         R"("shortId":"","show":false,"spiderX":""})"},
        {{{"settingsSecurity", "reality"},
          {"fingerprint", "firefox"},
          {"publicKey", "k"},
          {"shortId", "ab"},
          {"spiderX", "/"}},
         R"({"allowInsecure":false,"fingerprint":"firefox","publicKey":"k","serverName":"",)"
         R"("shortId":"ab","show":false,"spiderX":"/"})"},
    };
    for (const Case& c : cases) {
        const Json stream = Json::parse(streamSettings(c.entries));
        // The security kind decides the key its settings stand under, so the row's object is
        // looked up under whichever of the two is present.
        const Json& security =
            stream.contains("tlsSettings") ? stream["tlsSettings"] : stream["realitySettings"];
        EXPECT_EQ(security.dump(), c.security);
    }
    // An unknown security is written as empty and brings no settings object of its own.
    EXPECT_EQ(streamSettings({{"settingsSecurity", "xtls"}}),
              R"({"network":"tcp","security":"","tcpSettings":{"header":{"type":"none"}}})");
}

// The link decides whenever its value is not empty: "true" and "1" mean yes, and other text means
// no, even with the setting on. With "yes" in the link and the setting true the result is
// therefore false. Only an absent or empty value lets the setting through.
TEST(CoreConfigBuilder, AllowInsecureTakesBothLinkFormsAndTheSettingWhereTheLinkIsSilent) {
    struct Case {
        std::optional<std::string> link;
        bool setting;
        bool allowInsecure;
    } cases[] = {
        {"true", false, true},        {"1", false, true},         {"false", true, false},
        {"0", true, false},           {"TRUE", false, false},     {"yes", true, false},
        {std::nullopt, false, false}, {std::nullopt, true, true}, {"", true, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SpecificationMap specification = vlessMap({{"settingsSecurity", "tls"}});
        // Keeps "no such key" apart from "key with empty text"; both must fall back to the
        // setting, yet they are different states of the map.
        if (c.link) {
            specification.set("allowInsecure", *c.link);
        }
        const SettingsState settings = SettingsState().copyWith({.allowInsecure = c.setting});
        CoreConfigBuilder builder;
        builder.prepareOutbound(specification, VPNProtocol::vless, &settings);
        const Json outbound = toJson(builder.outbounds().front());
        EXPECT_EQ(outbound["streamSettings"]["tlsSettings"]["allowInsecure"], c.allowInsecure)
            << c.link.value_or("(absent)") << " with the setting " << c.setting;
    }
    // Without TLS the setting writes nothing.
    const SettingsState insecure = SettingsState().copyWith({.allowInsecure = true});
    CoreConfigBuilder builder;
    SpecificationMap plain = vlessMap();
    builder.prepareOutbound(plain, VPNProtocol::vless, &insecure);
    EXPECT_FALSE(toJson(builder.outbounds().front())["streamSettings"].contains("tlsSettings"));
}

// Covers the three shapes of server settings: "vnext" for VMess and VLESS, "servers" for
// Shadowsocks, SOCKS and Trojan, and "peers" for WARP and WireGuard.
TEST(CoreConfigBuilder, ServerSettingsByProtocol) {
    // Values are normalised on the way. A VMess id of 32 hex digits becomes a lower-case UUID with
    // hyphens, " 2 " becomes port 2, and an "alterId" of "x" is dropped while "64" is kept as a
    // number. VLESS lower-cases encryption and flow, then replaces what it does not know: "aes"
    // becomes "none" and "xtls-rprx-direct" becomes empty. "user" appears only when the link has
    // it. For WireGuard, "5-10" gives minCount 5 and maxCount 10; a range whose parts are not both
    // numbers, such as "x-10", is left out, and a mode alone is enough to enable fakePackets.
    struct Case {
        VPNProtocol protocol;
        std::initializer_list<SpecificationMap::Entry> entries;
        std::string settings;
    } cases[] = {
        {VPNProtocol::vmess,
         {{"address", "a"},
          {"port", "1"},
          {"id", "A3482E88686A4A58812699C9DF64B7BF"},
          {"alterId", "x"}},
         R"({"vnext":[{"address":"a","port":1,"users":[{"level":8,"encryption":"none","flow":"",)"
         R"("id":"a3482e88-686a-4a58-8126-99c9df64b7bf","security":"auto"}]}]})"},
        {VPNProtocol::vmess,
         {{"address", "a"},
          {"port", " 2 "},
          {"encryption", ""},
          {"alterId", "64"},
          {"usersSecurity", "none"}},
         R"({"vnext":[{"address":"a","port":2,"users":[{"level":8,"alterId":64,"encryption":"",)"
         R"("flow":"","id":"","security":"none"}]}]})"},
        {VPNProtocol::vless,
         {{"address", "a"}, {"port", "3"}, {"encryption", "ZERO"}, {"flow", "XTLS-RPRX-VISION"}},
         R"({"vnext":[{"address":"a","port":3,"users":[{"level":8,"encryption":"zero",)"
         R"("flow":"xtls-rprx-vision","id":"","security":"auto"}]}]})"},
        {VPNProtocol::vless,
         {{"address", "a"}, {"port", "3"}, {"encryption", "aes"}, {"flow", "xtls-rprx-direct"}},
         R"({"vnext":[{"address":"a","port":3,"users":[{"level":8,"encryption":"none",)"
         R"("flow":"","id":"","security":"auto"}]}]})"},
        {VPNProtocol::shadowsocks,
         {{"address", "a"}, {"port", "4"}},
         R"({"servers":[{"address":"a","level":8,"method":"chacha20-poly1305","ota":false,"password":"","port":4}]})"},
        {VPNProtocol::socks,
         {{"address", "a"}, {"port", "5"}, {"user", "u"}, {"password", ""}},
         R"({"servers":[{"address":"a","level":8,"method":"chacha20-poly1305","ota":false,"password":"",)"
         R"("port":5,"user":"u"}]})"},
        {VPNProtocol::trojan,
         {{"address", "a"}, {"port", "6"}, {"user", "u"}, {"password", "p"}},
         R"({"servers":[{"address":"a","level":8,"method":"chacha20-poly1305","ota":false,"password":"p",)"
         R"("port":6,"user":"u"}]})"},
        {VPNProtocol::warp,
         {{"address", "a"}, {"port", "7"}, {"publicKey", "k"}, {"reserved", ""}, {"mtu", "x"}},
         R"({"peers":[{"endpoint":"a:7","publicKey":"k"}]})"},
        {VPNProtocol::wireguard,
         {{"port", "8"}, {"publicKey", "k"}, {"count", "5-10"}},
         R"({"peers":[{"endpoint":":8","publicKey":"k"}],"fakePackets":{"enabled":true,"minCount":5,"maxCount":10}})"},
        {VPNProtocol::wireguard,
         {{"publicKey", "k"}, {"count", "x-10"}, {"size", "-"}},
         R"({"peers":[{"endpoint":":","publicKey":"k"}]})"},
        {VPNProtocol::wireguard,
         {{"publicKey", "k"}, {"mode", "m"}},
         R"({"peers":[{"endpoint":":","publicKey":"k"}],"fakePackets":{"enabled":true,"mode":"m"}})"},
    };
    for (const Case& c : cases) {
        const Json outbound = proxyOutbound(c.protocol, SpecificationMap(c.entries));
        EXPECT_EQ(outbound["settings"].dump(), c.settings) << enumName(c.protocol);
    }
    // WARP has no protocol name of its own in the configuration; it is written as WireGuard.
    EXPECT_EQ(proxyOutbound(VPNProtocol::warp, {{"publicKey", "k"}})["protocol"], "wireguard");
    EXPECT_FALSE(proxyOutbound(VPNProtocol::none, {}).contains("settings"));
    EXPECT_FALSE(proxyOutbound(VPNProtocol::shadowsocks, {{"address", "a"}, {"port", "1"}})
                     .contains("streamSettings"));
}

// Required keys depend on the protocol. WireGuard needs "publicKey" but does without address and
// port, as the table of server settings shows, whereas the protocols with a server fail without
// them.
TEST(CoreConfigBuilder, FailuresNameTheKeyAndLeaveTheOutboundsUntouched) {
    // Two kinds of error are told apart: FormatError for a missing key or a port that is not
    // decimal, and RangeError for a range without two parts. "5" has no second part and throws,
    // while "x-10" has two and is merely left out. The messages quote the key and not its value.
    struct Case {
        VPNProtocol protocol;
        std::initializer_list<SpecificationMap::Entry> entries;
        std::string kind;
        std::string message;
    } cases[] = {
        {VPNProtocol::vless, {{"port", "443"}}, "FormatError", "Missing key \"address\""},
        {VPNProtocol::trojan, {{"address", "a"}}, "FormatError", "Missing key \"port\""},
        {VPNProtocol::socks,
         {{"address", "a"}, {"port", "0x50"}},
         "FormatError",
         "Key \"port\" is not a decimal number"},
        {VPNProtocol::vmess,
         {{"address", "a"}, {"port", "1.5"}},
         "FormatError",
         "Key \"port\" is not a decimal number"},
        {VPNProtocol::wireguard,
         {{"address", "a"}, {"port", "1"}},
         "FormatError",
         "Missing key \"publicKey\""},
        {VPNProtocol::wireguard,
         {{"publicKey", "k"}, {"count", "5"}},
         "RangeError",
         "Key \"count\" is not a range of two numbers"},
        {VPNProtocol::warp,
         {{"publicKey", "k"}, {"delay", "10"}},
         "RangeError",
         "Key \"delay\" is not a range of two numbers"},
    };
    for (const Case& c : cases) {
        SpecificationMap specification(c.entries);
        CoreConfigBuilder builder;
        expectError([&] { builder.prepareOutbound(specification, c.protocol); }, c.kind, c.message);
        // The proxy outbound is built before anything is added to the list, so a failure leaves no
        // partial list behind.
        EXPECT_TRUE(builder.outbounds().empty());
    }
    // A Trojan link that fails keeps its map as it was.
    SpecificationMap trojan{{"address", "a"}, {"port", "x"}};
    CoreConfigBuilder builder;
    EXPECT_THROW(builder.prepareOutbound(trojan, VPNProtocol::trojan), FormatError);
    // "tls" may be written back only when the outbound could be built. Here the port "x" fails, so
    // the map must not show the default.
    EXPECT_FALSE(trojan.contains("settingsSecurity"));
}

TEST(CoreConfigBuilder, SettingsPortsThatAreNoNumbersFailNamingTheSetting) {
    struct Case {
        // Designated initializers have to follow the order in which Changes declares its members,
        // which is why remoteDnsPort stands before localDNS in the last row.
        SettingsState::Changes changes;
        std::string message;
    } cases[] = {
        {{.socksProxyPort = "10810a"}, "Setting \"socksProxyPort\" is not a decimal number"},
        {{.httpProxyPort = ""}, "Setting \"httpProxyPort\" is not a decimal number"},
        {{.localDNS = true, .localDnsPort = "dns"},
         "Setting \"localDnsPort\" is not a decimal number"},
        {{.remoteDnsPort = "5 3", .localDNS = true},
         "Setting \"remoteDnsPort\" is not a decimal number"},
    };
    for (Case& c : cases) {
        // The changes are moved out of the row, hence the loop over non-const references; only the
        // message may be used after this.
        const SettingsState settings = SettingsState().copyWith(std::move(c.changes));
        CoreConfigBuilder builder;
        expectError([&] { builder.prepareInbounds(settings); }, "FormatError", c.message);
        // Even a wrong port of a later inbound must leave the list empty, not holding the ones
        // before it.
        EXPECT_TRUE(builder.inbounds().empty());
    }
    CoreConfigBuilder builder;
    // Routing reads the remote DNS port too, for its DNS rule, so it has to report the same error
    // without prepareInbounds() having run.
    expectError(
        [&] { builder.prepareRouting(SettingsState().copyWith({.remoteDnsPort = "x"}), {}); },
        "FormatError", "Setting \"remoteDnsPort\" is not a decimal number");
}

// Walks through the life of one builder: too early, prepared, initialized. The order of the checks
// matters, because each one relies on the state the earlier ones left.
TEST(CoreConfigBuilder, StepsThatSetAValueOnceRefuseTheSecondTime) {
    SpecificationMap specification = vlessMap();
    const SettingsState settings;
    CoreConfigBuilder builder;
    // This attempt fails on the missing routing and must not mark the config as set, or the
    // successful call further down would be refused.
    expectError([&] { builder.initializeConfig(); }, "StateError", "Routing is not prepared");
    expectError([&] { builder.addVpnAddressesRuleToRouting({"1.2.3.4"}); }, "StateError",
                "Routing is not prepared");
    builder.prepare(specification, VPNProtocol::vless, settings, {});
    EXPECT_TRUE(builder.isMuxInitialized());
    // A second prepare() stops at the mux, the first of its values that may be set only once.
    expectError([&] { builder.prepare(specification, VPNProtocol::vless, settings, {}); },
                "StateError", "Value \"mux\" is already set");
    expectError([&] { builder.prepareDNS(settings); }, "StateError",
                "Value \"dns\" is already set");
    // prepare() alone does not produce the config; initializeConfig() has to assemble it first.
    expectError([&] { (void)builder.configString(); }, "StateError",
                "Value \"config\" is not set yet");

    builder.initializeConfig();
    expectError([&] { builder.initializeConfig(); }, "StateError",
                "Value \"config\" is already set");
    const std::string text = builder.configString();
    // Reading the text changes nothing, so it may be repeated.
    EXPECT_EQ(builder.configString(), text);
    EXPECT_NE(text.find(R"("log":{"loglevel":"none"})"), std::string::npos);
    // Stands for compact JSON without indentation. It holds because no value of this configuration
    // contains a space; a tcp link with path and host would bring in browser names that do.
    EXPECT_EQ(text.find(' '), std::string::npos);
}

// While mux is off, both concurrencies are -1 and the QUIC choice is empty, whatever the user
// entered: the 4 connections and "reject" of the first row do not appear. Once it is on, the
// entered values count, and 8 and 0 stand in where none were given.
TEST(CoreConfigBuilder, MuxFollowsTheSettings) {
    struct Case {
        SettingsState::Changes changes;
        std::string mux;
    } cases[] = {
        {{.muxTcpConnection = 4, .muxQuicTunnel = QUICMuxTunnel::reject},
         R"({"concurrency":-1,"enabled":false,"xudpConcurrency":-1,"xudpProxyUDP443":""})"},
        {{.mux = true},
         R"({"concurrency":8,"enabled":true,"xudpConcurrency":0,"xudpProxyUDP443":""})"},
        {{.mux = true, .muxXudpConnection = 16, .muxQuicTunnel = QUICMuxTunnel::skip},
         R"({"concurrency":8,"enabled":true,"xudpConcurrency":16,"xudpProxyUDP443":"skip"})"},
    };
    for (Case& c : cases) {
        CoreConfigBuilder builder;
        builder.prepareMux(SettingsState().copyWith(std::move(c.changes)));
        EXPECT_EQ(toJson(builder.mux()).dump(), c.mux);
    }
}

TEST(CoreConfigBuilder, InboundsFollowTheSettings) {
    CoreConfigBuilder builder;
    // The ports are entered as text but written as numbers, so "01080" becomes 1080. With sniffing
    // off, the socks inbound keeps its sniffing object with an empty list, and the http inbound
    // has none in either respect.
    builder.prepareInbounds(SettingsState().copyWith({.serverIp = "0.0.0.0",
                                                      .socksProxyPort = "01080",
                                                      .sniffing = false,
                                                      .httpProxyPort = "8118"}));
    EXPECT_EQ(
        toJsonValue(builder.inbounds()).dump(),
        R"([{"listen":"0.0.0.0","port":1080,"protocol":"socks","settings":{"userLevel":8,)"
        R"("auth":"noauth","udp":true},"tag":"socks","sniffing":{"destOverride":[],"enabled":false}},)"
        R"({"listen":"0.0.0.0","port":8118,"protocol":"http","settings":{"userLevel":8},"tag":"http"}])");
}

// Each entry is sorted by its form. Plain IPv4 and IPv6 addresses go to "ip", with or without a
// prefix length; names with a dot and entries starting with "domain:" or "full:" go to "domain".
TEST(CoreConfigBuilder, UserEntriesGoToAddressesOnlyWhenTheCoreCanReadThem) {
    // The second row holds near misses that must fall into neither group: an octet above 255, an
    // address with a port, a leading zero, prefix lengths of 33 and 129, an interface suffix, a
    // name without a dot and an address of three parts. Where a list has both kinds, it yields two
    // rules, the one for domains first, since one rule with both fields would require both to
    // match.
    struct Case {
        std::vector<std::string> entries;
        std::string rules;
    } cases[] = {
        {{"10.0.0.0/8", "192.168.1.1", "2001:db8::5", "::ffff:1.2.3.4", "fe80::1/64"},
         R"([{"outboundTag":"block","type":"field","ip":["10.0.0.0/8","192.168.1.1","2001:db8::5",)"
         R"("::ffff:1.2.3.4","fe80::1/64"]}])"},
        {{"999.1.1.1", "1.2.3.4:80", "010.0.0.1", "10.0.0.0/33", "fe80::1%eth0", "geoip:cn",
          "localhost", "1.2.3", "::1/129"},
         "[]"},
        {{"domain:x.example", "full:y.example", "ads.example.com", "www.a-b.co"},
         R"([{"outboundTag":"block","type":"field","domain":["domain:x.example","full:y.example",)"
         R"("ads.example.com","www.a-b.co"]}])"},
        {{"1.1.1.1", "one.example"},
         R"([{"outboundTag":"block","type":"field","domain":["one.example"]},)"
         R"({"outboundTag":"block","type":"field","ip":["1.1.1.1"]}])"},
    };
    for (const Case& c : cases) {
        const Routing routing = routingOf(SettingsState().copyWith({
            .routingProxyRule = true,
            .blockRoutingRules = c.entries,
            .predefinedRules = PredefinedRules::globalProxy,
        }));
        // Cuts off the builder's own closing rule, which does not come from the user's list. It is
        // there even when every entry was dropped, so end() - 1 stays valid for the "[]" row.
        std::vector<RoutingRule> userRules(routing.rules.begin(), routing.rules.end() - 1);
        EXPECT_EQ(toJsonValue(userRules).dump(), c.rules);
    }
}

TEST(CoreConfigBuilder, DroppedEntriesAreLoggedByListNotByValue) {
    // Has to exist before the routing is built, to catch what that logs.
    LogCapture logs;
    routingOf(SettingsState().copyWith(
        {.routingProxyRule = true,
         .bypassRoutingRules = SettingsState::TextList{"1.2.3.4:80", "geoip:x", "a.example"}}));
    const auto warnings = logs.matching(::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << logs.dump();
    EXPECT_EQ(warnings[0].message,
              "Left out 2 entries of the bypass list that are neither an address nor a domain");
}

TEST(CoreConfigBuilder, RoutingWithNothingOptionalIsTheDnsRuleAlone) {
    // Default settings and empty country rules leave just the rule that sends traffic for the
    // remote DNS server through the proxy.
    const Routing routing = routingOf(SettingsState());
    EXPECT_EQ(routing.domainStrategy, "IPIfNonMatch");
    EXPECT_EQ(rulesJson(routing),
              R"([{"outboundTag":"proxy","type":"field","ip":["1.1.1.1"],"port":"53"}])");

    // A server given by name cannot stand in "ip"; the rule then matches its port alone.
    const Routing named = routingOf(SettingsState().copyWith(
        {.remoteDnsServer = "https://dns.example/dns-query", .remoteDnsPort = " 443"}));
    // The port stays text in a rule, yet it is trimmed: " 443" becomes "443".
    EXPECT_EQ(rulesJson(named), R"([{"outboundTag":"proxy","type":"field","port":"443"}])");
    // An IPv6 server needs no brackets; its colons must not be taken for a port separator.
    const Routing v6 = routingOf(SettingsState().copyWith({.remoteDnsServer = "2606:4700::1111"}));
    EXPECT_EQ(rulesJson(v6),
              R"([{"outboundTag":"proxy","type":"field","ip":["2606:4700::1111"],"port":"53"}])");

    const Routing strategy =
        routingOf(SettingsState().copyWith({.domainStrategy = DomainStrategy::asIS}));
    EXPECT_EQ(strategy.domainStrategy, "AsIs");
}

TEST(CoreConfigBuilder, AddressRuleAddsOnlyListsThatHoldSomething) {
    SpecificationMap specification = vlessMap();
    CoreConfigBuilder builder;
    // The address rule is appended to an existing routing, so prepare() has to run first.
    builder.prepare(specification, VPNProtocol::vless,
                    SettingsState().copyWith({.domainStrategy = DomainStrategy::ipOnDemand}), {});
    builder.addVpnAddressesRuleToRouting({"203.0.113.1", "198.51.100.0/24"});
    EXPECT_EQ(builder.routing()->domainStrategy, "IPOnDemand");
    EXPECT_EQ(rulesJson(*builder.routing()),
              R"([{"outboundTag":"proxy","type":"field","ip":["1.1.1.1"],"port":"53"},)"
              R"({"outboundTag":"direct","type":"field","ip":["203.0.113.1","198.51.100.0/24"]}])");

    // An empty list must add no rule at all: one without addresses would have no condition left to
    // limit it.
    builder.addVpnAddressesRuleToRouting({});
    EXPECT_EQ(builder.routing()->rules.size(), 2u);
}

// The core takes the first rule that matches, so order is part of the result: the block rule comes
// before the proxy rule although the selections name them the other way round, and the DNS rule
// stays last.
TEST(CoreConfigBuilder, CountryRulesApplyOnlyWithCustomRulesOn) {
    GeoCountryRules rules;
    // Only the two country kinds count here. "c" is selected with the plain proxy kind and leaves
    // no trace in the rules, although its data is present.
    rules.selections = {
        {"a", RuleType::countryProxy}, {"b", RuleType::countryBlock}, {"c", RuleType::proxy}};
    // The selections refer to these entries by id. The type picks the field and the prefix, and
    // the country is lower-cased: site with "CN" becomes the domain "geosite:cn", ip with "IR" the
    // address "geoip:ir".
    rules.geoDatsById = {{"a", GeoDat{.geoType = GeoType::site, .countryType = "CN"}},
                         {"b", GeoDat{.geoType = GeoType::ip, .countryType = "IR"}},
                         {"c", GeoDat{.geoType = GeoType::ip, .countryType = "US"}}};
    const Routing off = routingOf(SettingsState(), rules);
    // With custom rules off, the selections are ignored and the DNS rule alone remains.
    EXPECT_EQ(off.rules.size(), 1u);
    const Routing on = routingOf(SettingsState().copyWith({.routingProxyRule = true}), rules);
    EXPECT_EQ(rulesJson(on),
              R"([{"outboundTag":"block","type":"field","ip":["geoip:ir"]},)"
              R"({"outboundTag":"proxy","type":"field","domain":["geosite:cn"]},)"
              R"({"outboundTag":"proxy","type":"field","ip":["1.1.1.1"],"port":"53"}])");
}

// Surrounding white space and one sign are accepted, and the whole remaining text must be decimal
// digits. Leading zeros do not switch to octal, so "007" is 7.
TEST(CoreConfigBuilder, DecimalNumbers) {
    struct Case {
        std::string text;
        // Empty means "not a number", which keeps it apart from a parsed zero; the {} in the rows
        // stands for that. 99999999999 is made of digits only but does not fit an int, so it is
        // empty too and not cut down to some other value.
        std::optional<int> value;
    } cases[] = {
        {"53", 53},  {" 53\n", 53}, {"+8", 8},           {"-1", -1},   {"007", 7},
        {"", {}},    {" ", {}},     {"+-1", {}},         {"0x35", {}}, {"5.0", {}},
        {"1e2", {}}, {"53a", {}},   {"99999999999", {}}, {"-", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimalInt(c.text), c.value) << c.text;
    }
}
