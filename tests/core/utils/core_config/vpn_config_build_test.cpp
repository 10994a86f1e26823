#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "core/utils/share_link/vpn_config.h"

TEST(VpnConfigBuild, ImportCheckStoresTrojanWithTls) {
    VpnConfig config = VpnConfig::parse("trojan://secret@t.example:443?sni=t.example#Home");
    config.prepareOutbound();
    EXPECT_FALSE(config.isMuxInitialized());
    EXPECT_EQ(config.build().outbounds().front().tag, "proxy");
    EXPECT_NE(config.vpnSpecificationString().find(R"("settingsSecurity":"tls")"),
              std::string::npos)
        << config.vpnSpecificationString();
}

TEST(VpnConfigBuild, StoredServerBecomesTheConnectConfiguration) {
    VpnConfig config = VpnConfig::fromJson(
        R"({"address":"203.0.113.9","port":"8388","method":"aes-128-gcm","password":"p",)"
        R"("ps":"SS","protocol":"shadowsocks","private":"true"})");
    config.prepare(SettingsState(), GeoCountryRules{});
    config.initializeConfig(V2Ray::LogLevel::info);
    const Json written = Json::parse(config.configString());
    EXPECT_EQ(written["log"]["loglevel"], "info");
    EXPECT_EQ(written["outbounds"][0]["tag"], "proxy");
    EXPECT_EQ(written["outbounds"][0]["settings"]["servers"][0]["port"], 8388);
    EXPECT_EQ(config.configString(), written.dump());
    EXPECT_THROW(config.prepare(SettingsState(), GeoCountryRules{}), StateError);
}

// The import's check (the outbound built alone) refuses links that could never connect, naming the
// part; what the core can dial passes.
TEST(VpnConfigBuild, ImportCheckRefusesWhatCanNeverConnect) {
    struct Case {
        const char* name;
        std::string link;
        std::string kind;  // "" when the check passes
        std::string message;
    } cases[] = {
        {"empty host", "ss://" + Base64::encode("aes-128-gcm:pw") + "@:8388#s", "FormatError",
         "Key \"address\" is empty"},
        {"empty host of a trojan link", "trojan://pw@:443?security=tls", "FormatError",
         "Key \"address\" is empty"},
        {"a raw NUL in the host", std::string("vless://id@a\0b.example:443?type=ws", 34),
         "FormatError", "Key \"address\" holds a control character"},
        {"a tab in the host", "vless://id@a\tb:443?type=ws", "FormatError",
         "Key \"address\" holds a control character"},
        {"port 0", "trojan://pw@203.0.113.5:0?security=tls", "RangeError",
         "Key \"port\" is not a port from 1 to 65535"},
        {"port 65536", "vless://id@203.0.113.5:65536?type=ws", "RangeError",
         "Key \"port\" is not a port from 1 to 65535"},
        {"port 99999", "socks://203.0.113.5:99999", "RangeError",
         "Key \"port\" is not a port from 1 to 65535"},
        {"an eighteen-digit port",
         "ss://" + Base64::encode("aes-128-gcm:pw") + "@203.0.113.5:123456789012345678",
         "RangeError", "Key \"port\" is not a port from 1 to 65535"},
        {"wireguard port 0", "wireguard://k@203.0.113.5:0?publickey=p", "RangeError",
         "Key \"port\" is not a port from 1 to 65535"},
        {"a method that is no cipher", "ss://foo:bar@203.0.113.5:8388", "ArgumentError",
         "Shadowsocks method \"foo\" is not supported"},
        {"a cipher name in upper case",
         "ss://" + Base64::encode("AES-256-GCM:pw") + "@203.0.113.5:8388", "ArgumentError",
         "Shadowsocks method \"AES-256-GCM\" is not supported"},
        {"a cipher name with a tail", "ss://aes-256-gcm1234567:pw@203.0.113.5:8388",
         "ArgumentError", "Shadowsocks method \"aes-256-gcm1234567\" is not supported"},
        {"port 1", "vless://id@203.0.113.5:1?type=ws", "", ""},
        {"port 65535", "trojan://pw@203.0.113.5:65535?security=tls", "", ""},
        {"a cipher the core may refuse later, by name",
         "ss://2022-blake3-aes-128-gcm:a%3Ab@203.0.113.5:8388", "", ""},
        {"an IPv6 host", "vless://id@[2001:db8::1]:443?type=ws", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VpnConfig config = VpnConfig::parse(c.link);
        if (c.kind.empty()) {
            EXPECT_NO_THROW(config.prepareOutbound());
            continue;
        }
        try {
            config.prepareOutbound();
            ADD_FAILURE() << "passed: " << config.vpnSpecificationString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.kindName(), c.kind);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(VpnConfigBuild, WireGuardEndpointBracketsAnIpv6Address) {
    for (const auto& [link, endpoint] : std::initializer_list<std::pair<const char*, const char*>>{
             {"wireguard://k@[2001:db8::1]:51820?publickey=p", "[2001:db8::1]:51820"},
             {"wireguard://k@203.0.113.5:51820?publickey=p", "203.0.113.5:51820"},
             {"wireguard://k@wg.example:51820?publickey=p", "wg.example:51820"},
         }) {
        VpnConfig config = VpnConfig::parse(link);
        config.prepareOutbound();
        const Json outbound = V2Ray::toJson(config.build().outbounds().front());
        EXPECT_EQ(outbound["settings"]["peers"][0]["endpoint"], endpoint) << link;
    }
}
