/*
 * Checks the settings value object from outside: its JSON wire form, partial copies, equality and
 * hash, readable text and enumeration names. Each test builds its own states and reads them back
 * through accessors, JSON or text, so the tests share nothing but one constant string with the
 * expected default dump.
 */
#include "core/settings/settings_state.h"

#include <gtest/gtest.h>

namespace {

// Compared byte for byte with the dump of a default state, so key order, spacing and value types
// all count. Ports are JSON strings while time-outs are numbers, and an unset optional field is
// written as null instead of being dropped. Adding or reordering a field, or changing a default,
// means editing this string too.
const std::string defaultWireForm =
    R"({"serverIp":"127.0.0.1","socksProxyPort":"10810","ipv6":false,"udpForwarding":false,)"
    R"("udpGateway":"127.0.0.1:7300","authUsernamePassword":false,"username":null,"password":null,)"
    R"("route":"","remoteDnsServer":"1.1.1.1","remoteDnsPort":"53","domesticDnsServer":"223.5.5.5",)"
    R"("connectOnBoot":false,"perAppProxy":false,"bypassMode":false,"sniffing":true,)"
    R"("httpProxyPort":"10811","allowConnectionsFromLAN":false,"allowInsecure":false,)"
    R"("domainStrategy":"ipIfNonMatch","routingProxyRule":false,"bypassCountryRoutingRules":null,)"
    R"("proxyRoutingRules":null,"bypassRoutingRules":null,"blockRoutingRules":null,)"
    R"("predefinedRules":"globalProxy","adsBlocker":false,"localDNS":false,"fakeDNS":false,)"
    R"("localDnsPort":"10853","fastestServersAutomatically":true,)"
    R"("automaticallySwitchToAvailableVPN":true,"appList":[],"language":"en","socketTimeout":1,)"
    R"("httpGetTimeout":1,"httpSiteCheckerTimeout":3,"httpDownloadTimeout":5,)"
    R"("minimumIterationForSpeedTester":15,"maximumIterationForSpeedTester":250,)"
    R"("autoUpdateSubscriptionInterval":1440,"deleteVPNsFromSubscriptionWithoutSpeed":true,)"
    R"("mux":false,"muxTcpConnection":8,"muxXudpConnection":0,"muxQuicTunnel":null,)"
    R"("tlsFragment":false,"tlsFragmentPackets":"tlshello","tlsFragmentSize":"10-100",)"
    R"("tlsFragmentSleep":"50-200","mode":"proxy"})";

}  // namespace

TEST(SettingsState, DefaultWireFormHasEveryFieldInOrder) {
    const Json wire = SettingsState().toJson();
    EXPECT_EQ(wire.dump(), defaultWireForm);
    // The string holds 51 keys. Both the object and the constant are checked, because fieldCount
    // could fall out of step while the dump still matched.
    EXPECT_EQ(wire.size(), 51u);
    EXPECT_EQ(SettingsState::fieldCount, 51u);
}

TEST(SettingsState, WireFormKeepsAbsentFieldsAsNullAndPortsAsTyped) {
    const SettingsState state = SettingsState().copyWith({
        .socksProxyPort = "08080",
        .udpGateway = std::nullopt,
        .username = "me",
        .password = "secret",
        .proxyRoutingRules = SettingsState::TextList{"a.com", "10.0.0.0/8"},
        .appList = std::nullopt,
        .muxQuicTunnel = QUICMuxTunnel::skip,
        .mode = ConnectionMode::proxy,
    });
    const Json wire = state.toJson();
    EXPECT_EQ(wire.size(), 51u);
    EXPECT_EQ(state.socksProxyPort(), "08080");
    // The leading zero survives because the port travels as text; passing it through an integer
    // would give 8080.
    EXPECT_EQ(wire["socksProxyPort"], "08080");
    EXPECT_TRUE(wire["udpGateway"].is_null());
    EXPECT_TRUE(wire["appList"].is_null());
    EXPECT_EQ(wire["username"], "me");
    // The core needs the credentials it is to apply.
    EXPECT_EQ(wire["password"], "secret");
    EXPECT_EQ(wire["proxyRoutingRules"].dump(), R"(["a.com","10.0.0.0/8"])");
    EXPECT_EQ(wire["muxQuicTunnel"], "skip");
    EXPECT_EQ(wire["mode"], "proxy");
}

TEST(SettingsState, CopyWithReplacesNamedFieldsAndClearsOnlyWhenAsked) {
    // The four fields set here all differ from their defaults, so a copy that fell back to the
    // defaults instead of to this object would be caught.
    const SettingsState original({.username = "me",
                                  .blockRoutingRules = SettingsState::TextList{"ads.example"},
                                  .mux = true,
                                  .muxQuicTunnel = QUICMuxTunnel::allow});

    const SettingsState kept = original.copyWith({.httpProxyPort = "8118"});
    EXPECT_EQ(kept.httpProxyPort(), "8118");
    EXPECT_EQ(kept.username(), "me");
    EXPECT_EQ(kept.blockRoutingRules(), SettingsState::TextList{"ads.example"});
    EXPECT_EQ(kept.muxQuicTunnel(), QUICMuxTunnel::allow);
    EXPECT_TRUE(kept.mux());
    // Putting the default port back must restore equality, which shows that the first copy changed
    // nothing else.
    EXPECT_EQ(kept.copyWith({.httpProxyPort = "10811"}), original);

    const SettingsState cleared = original.copyWith({.username = std::nullopt,
                                                     .blockRoutingRules = std::nullopt,
                                                     .muxQuicTunnel = std::nullopt});
    EXPECT_EQ(cleared.username(), std::nullopt);
    EXPECT_EQ(cleared.blockRoutingRules(), std::nullopt);
    EXPECT_EQ(cleared.muxQuicTunnel(), std::nullopt);
    EXPECT_TRUE(cleared.mux());

    // An empty list is a value, not absence.
    EXPECT_EQ(
        original.copyWith({.blockRoutingRules = SettingsState::TextList{}}).blockRoutingRules(),
        SettingsState::TextList{});
}

TEST(SettingsState, EqualityAndHashFollowEveryFieldAndListOrder) {
    const auto withRules = [](SettingsState::TextList rules) {
        return SettingsState().copyWith({.bypassRoutingRules = std::move(rules)});
    };
    const SettingsState a = withRules({"a.com", "b.com"});
    EXPECT_EQ(a, withRules({"a.com", "b.com"}));
    EXPECT_EQ(a.hash(), withRules({"a.com", "b.com"}).hash());
    EXPECT_EQ(std::hash<SettingsState>{}(a), a.hash());
    EXPECT_NE(a, withRules({"b.com", "a.com"}));
    // Equality does not promise different hashes for different values; this holds for these fixed
    // inputs and shows that list order feeds the hash.
    EXPECT_NE(a.hash(), withRules({"b.com", "a.com"}).hash());
    // Absent and empty lists differ.
    EXPECT_NE(SettingsState(), withRules({}));
    EXPECT_NE(SettingsState().hash(), withRules({}).hash());
    EXPECT_NE(SettingsState(), SettingsState().copyWith({.mode = ConnectionMode::vpn}));
    // tlsFragmentSleep and mode are the last two fields, so a comparison that stopped early would
    // miss these differences.
    EXPECT_NE(SettingsState(), SettingsState().copyWith({.tlsFragmentSleep = "50-201"}));
}

TEST(SettingsState, TextFormListsFieldsInOrderWithoutThePassword) {
    const std::string text = SettingsState()
                                 .copyWith({.password = "hunter2",
                                            .proxyRoutingRules = SettingsState::TextList{"a", "b"}})
                                 .toString();
    // With start position 0, rfind can match at index 0 or not at all, which makes it a prefix
    // test.
    EXPECT_EQ(
        text.rfind("SettingsState(serverIp: 127.0.0.1, socksProxyPort: 10810, ipv6: false, ", 0),
        0u)
        << text;
    // A password that is set prints as ***, and the empty route leaves nothing between its colon
    // and the comma.
    EXPECT_NE(text.find(", username: null, password: ***, route: , "), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_NE(text.find(", domainStrategy: DomainStrategy.ipIfNonMatch, "), std::string::npos);
    EXPECT_NE(text.find(", proxyRoutingRules: [a, b], bypassRoutingRules: null, "),
              std::string::npos);
    EXPECT_NE(text.find(", muxQuicTunnel: null, "), std::string::npos);
    EXPECT_TRUE(text.ends_with(", tlsFragmentSleep: 50-200, mode: ConnectionMode.proxy)")) << text;
    EXPECT_NE(SettingsState().toString().find(", password: null, "), std::string::npos);
}

TEST(SettingsState, EnumerationsGoByMemberName) {
    EXPECT_EQ(enumFromName<DomainStrategy>("asIS"), DomainStrategy::asIS);
    EXPECT_EQ(enumFromName<PredefinedRules>("bypassingLAN"), PredefinedRules::bypassingLAN);
    EXPECT_EQ(enumFromName<QUICMuxTunnel>("reject"), QUICMuxTunnel::reject);
    EXPECT_EQ(enumFromName<ConnectionMode>("tunnel"), std::nullopt);
    // enumText puts the type name in front, as the settings text does; enumName gives the bare
    // name used on the wire.
    EXPECT_EQ(enumText(PredefinedRules::globalDirect), "PredefinedRules.globalDirect");
    EXPECT_EQ(enumName(ConnectionMode::proxy), "proxy");
}
