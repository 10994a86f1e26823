/*
 * Checks how the V2Ray configuration records become JSON, readable text and hashes, and how their
 * enumeration members become names and back. Expected JSON is compared as exact text, so the order
 * of the keys is tested as well as their presence. The cases set only some members, and the
 * expected text then shows the defaults of the rest. The last test holds two writers against each
 * other: the tree from toJson, dumped, and the text that toJsonText gives directly.
 */
#include <functional>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/model/v2ray/json_text.h"
#include "core/model/v2ray/v2ray_config.h"

using namespace V2Ray;

namespace {

// Works for a record of any type that has a toJson overload. A plain dump() gives compact text and
// throws on bytes that are not UTF-8, so it suits only well-formed texts; the last test passes its
// own error handler instead.
std::string json(const auto& record) {
    return toJson(record).dump();
}

}  // namespace

// An unset optional member leaves no key, while a fixed one is written even when empty: User{}
// still gives level 8 and two empty texts. An alterId of 0 is written, so zero is told apart from
// absent.
TEST(V2RayRecords, OptionalMembersAreLeftOutAndFixedOnesAlwaysWritten) {
    struct Case {
        // Printed on a mismatch, as the two texts alone do not say which row failed.
        std::string name;
        // Made while the table is initialised, so an exception in one row ends the test before the
        // loop starts.
        std::string written;
        // Compact text with the keys in the order they are written, whatever order JSON readers
        // would accept.
        std::string expected;
    } cases[] = {
        {"empty outbound settings", json(OutboundSettings{}), "{}"},
        {"user without credentials", json(User{}), R"({"level":8,"encryption":"","flow":""})"},
        {"user with alterId", json(User{.alterId = 0, .encryption = "none", .flow = ""}),
         R"({"level":8,"alterId":0,"encryption":"none","flow":""})"},
        {"socks user", json(User{.user = "u", .pass = "p"}),
         R"({"level":8,"encryption":"","flow":"","user":"u","pass":"p"})"},
        {"server", json(Server{.address = "a", .method = "m", .password = "", .port = 1}),
         R"({"address":"a","level":8,"method":"m","ota":false,"password":"","port":1})"},
        {"inbound settings", json(InboundSettings{.auth = "noauth", .udp = true}),
         R"({"userLevel":8,"auth":"noauth","udp":true})"},
        {"stream without network",
         json(StreamSettings{.security = TLSType::none,
                             .sockopt = OrderedMap<Json>{{"TcpNoDelay", true}, {"mark", 255}}}),
         R"({"security":"","sockopt":{"TcpNoDelay":true,"mark":255}})"},
        {"tcp header without request", json(TcpHeader{.type = TCPHeadType::http}),
         R"({"type":"http"})"},
        {"tcp header with request",
         json(TcpHeader{.type = TCPHeadType::none, .request = TcpRequest{.path = {"/a"}}}),
         R"({"type":"none","request":{"method":"GET","path":["/a"],"version":"1.1"}})"},
        {"tcp request headers keep their order",
         json(TcpRequest{
             .path = {"/"},
             .headers = OrderedMap<Json>{{"Host", Json::array({"h"})}, {"Pragma", "no-cache"}}}),
         R"({"method":"GET","path":["/"],"version":"1.1","headers":{"Host":["h"],"Pragma":"no-cache"}})"},
        {"kcp header", json(KcpHeader{.type = KCPQUICHeadType::wechatVideo}),
         R"({"type":"wechat-video"})"},
        {"fake packets", json(FakePackets{.minCount = 5, .maxCount = 10}),
         R"({"enabled":true,"minCount":5,"maxCount":10})"},
        {"routing rule", json(RoutingRule{.outboundTag = "direct", .port = "0-65535"}),
         R"({"outboundTag":"direct","type":"field","port":"0-65535"})"},
        {"routing", json(Routing{.domainStrategy = "AsIs"}),
         R"({"domainStrategy":"AsIs","domainMatcher":"mph","rules":[]})"},
        {"tls", json(TlsSettings{.alpn = std::vector<std::string>{"h2", "http/1.1"}}),
         R"({"allowInsecure":false,"fingerprint":"","publicKey":"","serverName":"","shortId":"",)"
         R"("show":false,"spiderX":"","skipCertVerify":false,"alpn":["h2","http/1.1"]})"},
        {"reality has no skipCertVerify", json(RealitySettings{.fingerprint = "chrome"}),
         R"({"allowInsecure":false,"fingerprint":"chrome","publicKey":"","serverName":"",)"
         R"("shortId":"","show":false,"spiderX":""})"},
        {"policy", json(Policy::fixedPolicy()),
         R"({"levels":{"0":{"statsUserUplink":true,"statsUserDownlink":true}},"system":)"
         R"({"statsInboundUplink":true,"statsInboundDownlink":true,"statsOutboundUplink":true,)"
         R"("statsOutboundDownlink":true}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, c.expected) << c.name;
    }
}

// Covers the root record twice: first with fakedns unset, where the whole text is compared, then
// with it set, where the place of its key matters.
TEST(V2RayRecords, RootWritesItsSectionsInOrderAndFakeDnsOnlyWhenSet) {
    // Only dns and log are given. The other sections still appear: empty lists for inbounds and
    // outbounds, a routing with its defaults, the fixed policy and an empty stats object.
    V2RayConfig config{.dns = {.servers = {"1.1.1.1"}}, .log = {.loglevel = LogLevel::info}};
    // The policy's text is spliced in from its own record, whose content the table above pins
    // down, so this comparison stays about the root.
    EXPECT_EQ(
        json(config),
        R"({"dns":{"hosts":{},"servers":["1.1.1.1"]},"inbounds":[],"log":{"loglevel":"info"},)"
        R"("outbounds":[],"routing":{"domainStrategy":"","domainMatcher":"mph","rules":[]},)"
        R"("policy":)" +
            json(Policy::fixedPolicy()) + R"(,"stats":{}})");

    // Two pairs that each begin with a text make the inner list a JSON object rather than an
    // array; the vector around it becomes the array expected at the end.
    config.fakedns = std::vector<Json>{Json{{"ipPool", "198.18.0.0/15"}, {"poolSize", 10000}}};
    const Json written = toJson(config);
    std::vector<std::string> keys;
    // The walk follows the order in which the object stores its keys, so the list shows fakedns
    // standing between policy and stats, not added at the end.
    for (const auto& [key, value] : written.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"dns", "inbounds", "log", "outbounds", "routing",
                                              "policy", "fakedns", "stats"}));
    EXPECT_EQ(written["fakedns"].dump(), R"([{"ipPool":"198.18.0.0/15","poolSize":10000}])");
}

// A member has several texts that are not interchangeable: for NetworkType::h2, wireText gives
// "h2" but value gives "http". enumText puts the type's name in front, and enumFromName goes from
// a name back to the member.
TEST(V2RayRecords, EnumerationTexts) {
    // This empty text is what a stream with TLSType::none writes as its security in the table
    // above.
    EXPECT_EQ(wireText(TLSType::none), "");
    EXPECT_EQ(wireText(TLSType::reality), "reality");
    EXPECT_EQ(wireText(NetworkType::h2), "h2");
    EXPECT_EQ(value(NetworkType::h2), "http");
    EXPECT_EQ(value(NetworkType::httpupgrade), "httpupgrade");
    EXPECT_EQ(value(KCPQUICHeadType::wechatVideo), "wechat-video");
    EXPECT_EQ(enumText(KCPQUICHeadType::wechatVideo), "KCPQUICHeadType.wechatVideo");
    EXPECT_EQ(enumFromName<LogLevel>("warning"), LogLevel::warning);
    // Names match only in their exact case, and an unknown one gives nullopt, not an exception.
    EXPECT_EQ(enumFromName<LogLevel>("Warning"), std::nullopt);
}

// Unlike the JSON, this form also shows unset members, as null. Texts stand without quotes, so the
// empty path of WsSettings leaves nothing between its colon and the closing bracket.
TEST(V2RayRecords, TextFormNamesEveryFieldInOrder) {
    EXPECT_EQ(toString(Peer{.endpoint = "h:51820", .publicKey = "k"}),
              "Peer(endpoint: h:51820, publicKey: k, presharedKey: null)");
    EXPECT_EQ(toString(StreamSettings{.network = NetworkType::ws,
                                      .security = TLSType::tls,
                                      .wsSettings = WsSettings{.headers = {{"Host", "h"}}}}),
              "StreamSettings(network: NetworkType.ws, security: TLSType.tls, tlsSettings: null, "
              "realitySettings: null, tcpSettings: null, kcpSettings: null, "
              "wsSettings: WsSettings(headers: {Host: h}, path: ), httpSettings: null, "
              "xhttpSettings: null, quicSettings: null, grpcSettings: null, sockopt: null)");
    // The rule's type reads "field" though it is not set here: that is its default.
    EXPECT_EQ(
        toString(RoutingRule{.outboundTag = "proxy", .ip = std::vector<std::string>{"a", "b"}}),
        "RoutingRule(outboundTag: proxy, type: field, ip: [a, b], domain: null, port: null)");
}

// Comparison and hash have to reach through optional settings, lists and nested records. The
// helper varies two values deep inside: the TLS alpn list and the flow of the only user.
TEST(V2RayRecords, EqualityAndHashCoverNestedFieldsAndListOrder) {
    // Each call builds a new record from its arguments, so two equal results are equal by value,
    // not by being the same object.
    const auto outbound = [](std::vector<std::string> alpn, std::string flow) {
        return Outbound{
            .protocol = "vless",
            .tag = "proxy",
            .settings =
                OutboundSettings{.vnext = std::vector<VNext>{VNext{
                                     .address = "a", .port = 1, .users = {User{.flow = flow}}}}},
            .streamSettings =
                StreamSettings{.security = TLSType::tls, .tlsSettings = TlsSettings{.alpn = alpn}},
        };
    };
    const Outbound base = outbound({"h2", "http/1.1"}, "");
    EXPECT_EQ(base, outbound({"h2", "http/1.1"}, ""));
    EXPECT_EQ(std::hash<Outbound>{}(base), std::hash<Outbound>{}(outbound({"h2", "http/1.1"}, "")));
    // The same two entries in the other order: a comparison that treated the list as a set would
    // call these equal.
    EXPECT_NE(base, outbound({"http/1.1", "h2"}, ""));
    EXPECT_NE(base, outbound({"h2", "http/1.1"}, "xtls-rprx-vision"));

    // The set drops repeated hashes, so size 3 means that the base, the swapped list and the
    // changed flow all hash differently; one clash would leave 2.
    std::unordered_set<std::size_t> hashes{
        std::hash<Outbound>{}(base), std::hash<Outbound>{}(outbound({"http/1.1", "h2"}, "")),
        std::hash<Outbound>{}(outbound({"h2", "http/1.1"}, "xtls-rprx-vision"))};
    EXPECT_EQ(hashes.size(), 3u);

    // Two record types with the same field values do not hash alike.
    EXPECT_NE(std::hash<KcpHeader>{}(KcpHeader{}), std::hash<QuicHeader>{}(QuicHeader{}));
}

// Each text is put where escaping could differ: a plain member, a password inside a list, a map
// key and an element of a nested JSON array.
TEST(V2RayRecords, DirectTextIsTheTreesText) {
    // The texts cover quotes and backslashes, controls with a short escape such as \n and without
    // one such as \x01, the delete character, multi-byte UTF-8, bytes that are not UTF-8, and the
    // empty text.
    const std::string texts[] = {"plain",
                                 "quote \" and \\ backslash",
                                 "controls \b\f\n\r\t\x01\x1f\x7f",
                                 "ünïcödé ✓",
                                 std::string("bad \xff\xfe utf-8 \xc3"),
                                 ""};
    for (const std::string& text : texts) {
        const Outbound outbound{
            .protocol = "socks",
            .tag = text,
            .settings = OutboundSettings{.servers = std::vector<Server>{{.address = "a",
                                                                         .method = "m",
                                                                         .password = text,
                                                                         .port = 65535}},
                                         .reserved = std::vector<int>{-1, 0, 255}},
            .streamSettings =
                StreamSettings{.security = TLSType::none,
                               .sockopt = OrderedMap<Json>{{text, Json::array({text, 1})}}},
        };
        // The arguments ask for no indentation and leave non-ASCII characters unescaped. The
        // replace handler puts U+FFFD for bad bytes where the default would throw, so toJsonText
        // has to substitute them identically.
        EXPECT_EQ(toJsonText(outbound),
                  toJson(outbound).dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}
